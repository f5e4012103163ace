/*
 * Binds the program's own options to an OptionParser and, after the parse, rejects combinations
 * that cannot work together. declare must run before the parse so the parser can write into this
 * struct's members, and check is handed to the parser as its validation step.
 */
#include "Corvane/app/AppOptions.h"

#include <string>

namespace corvane::app {

using foundation::OptionValue;

// Each option writes straight into its member. --exit-after and --now both read seconds, and --now
// shows EPOCH as its value name in the help text.
void AppOptions::declare(foundation::OptionParser& parser) {
  parser.flag("--headless", headless, "run without a window")
      .option("--device-dir", OptionValue::path(deviceDir),
              std::string("keep settings, defaults and the city database in DIR\n") +
                  foundation::OptionParser::kDefaultDeviceDirectoryHelp)
      .option("--exit-after", OptionValue::seconds(exitAfterSeconds),
              "stop after SECONDS; the run then uses virtual time, so a\n"
              "headless one ends at once")
      .option("--now", OptionValue::seconds(clockStartSeconds, "EPOCH"),
              "start the clock at EPOCH (seconds since 1970) instead of now,\n"
              "with --exit-after (pictures that must not change)");
}

// Every combination passes except a pinned start without an end, which gives InvalidInput naming
// --now.
foundation::Status AppOptions::check() const {
  // Without an end the run keeps the real clock, which cannot be set back.
  if (clockStartSeconds && !exitAfterSeconds) {
    return foundation::makeError(foundation::ErrorKind::InvalidInput, "--now needs --exit-after");
  }
  return foundation::ok();
}

}  // namespace corvane::app
