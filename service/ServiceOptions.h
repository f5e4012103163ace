#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/foundation/OptionParser.h"
#include "service/DocumentOptions.h"

namespace corvane::service {

// The command line of corvane-service.
struct ServiceOptions {
  std::filesystem::path deviceDir;  // empty: the device directory's default
  std::string host = "127.0.0.1";
  int port = 0;  // 0: a free port, printed on start
  double tokenLifetimeSeconds = 3600;
  double ipLatitude = 35.689499;  // Tokyo, a city of the app's world table
  double ipLongitude = 139.691711;
  DocumentOptions documents;
  bool airQualityFails = false;
  std::optional<double> pinnedNowSeconds;
  double answerDelaySeconds = 0;

  // Declares every option on `parser`, reading into this object (which must outlive the
  // parse).
  void declare(foundation::OptionParser& parser);
  // Parses the arguments after the program name. An unknown option or a bad value is an
  // InvalidInput error whose message names the option.
  static foundation::Result<ServiceOptions> parse(const std::vector<std::string>& arguments);
};

}  // namespace corvane::service
