#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/base/Result.h"
#include "platform/foundation/OptionParser.h"

namespace corvane::app {

// The corvane program's own command-line options (the window's come from the desktop
// launcher, on the same parser). Plain data; declare() keeps references to the members, so
// the options must outlive the parse.
struct AppOptions {
  bool headless = false;
  std::optional<std::filesystem::path> deviceDir;
  std::optional<double> exitAfterSeconds;
  // Seconds since 1970 at which the run's clock starts, for pictures that must come out the
  // same on every run; only with exitAfterSeconds, whose virtual time then starts there.
  std::optional<double> clockStartSeconds;

  void declare(foundation::OptionParser& parser);
  // After the parse: the combinations the options refuse (InvalidInput, naming the option).
  foundation::Status check() const;
  // Where a run with an end starts its virtual clock: the pinned moment, else `realNow`.
  double virtualClockStart(double realNow) const { return clockStartSeconds.value_or(realNow); }
};

}  // namespace corvane::app
