#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/base/Result.h"
#include "platform/foundation/OptionParser.h"

namespace corvane::station {

// corvane-station's command line.
struct StationOptions {
  std::string busAddress;
  bool headless = false;
  std::optional<double> exitAfterSeconds;
  bool secondStation = false;
  std::optional<double> dropLinkAfterSeconds;
  bool badReadings = false;
  // Every second reading is padded to this many bytes (0: none), as a hostile peer might send.
  int oversizedReadingBytes = 0;
  double readingIntervalSeconds = 5;
  // Taken as every program takes it; a station keeps nothing in a device directory.
  std::optional<std::filesystem::path> deviceDir;
};

// Declares the station's options on `parser`; they land in `options`, which must outlive the
// parse.
void declareStationOptions(foundation::OptionParser& parser, StationOptions& options);

// After the parse: the bus from the environment when --bus was not given
// ($CORVANE_BLUETOOTH_BUS, else $DBUS_SYSTEM_BUS_ADDRESS), and the checks the parser cannot
// make. InvalidInput says what is wrong.
foundation::Status completeStationOptions(StationOptions& options);

}  // namespace corvane::station
