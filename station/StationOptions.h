#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Result.h"

namespace corvane::station {

// corvane-station's command line (after the desktop window's own options were taken out).
struct StationOptions {
  std::string busAddress;
  bool headless = false;
  bool help = false;
  std::optional<double> exitAfterSeconds;
  bool secondStation = false;
  std::optional<double> dropLinkAfterSeconds;
  bool badReadings = false;
  double readingIntervalSeconds = 5;
};

inline constexpr const char* kStationUsage =
    "usage: corvane-station [--bus ADDRESS] [--headless] [--exit-after SECONDS]\n"
    "                       [--second-station] [--drop-link-after SECONDS] [--bad-readings]\n"
    "                       [--reading-interval SECONDS] [--snapshot DIR] [--scale N]\n"
    "\n"
    "  --bus ADDRESS               the private D-Bus bus to serve org.bluez on (default:\n"
    "                              $CORVANE_BLUETOOTH_BUS, else $DBUS_SYSTEM_BUS_ADDRESS)\n"
    "  --headless                  no window (snapshots only, with --snapshot)\n"
    "  --exit-after SECONDS        stop after SECONDS\n"
    "  --second-station            a second station, \"Corvane Station 2\"\n"
    "  --drop-link-after SECONDS   drop each link SECONDS after it was made\n"
    "  --bad-readings              notify readings that are not numbers (\"nan,40\"...)\n"
    "  --reading-interval SECONDS  time between readings (default 5)\n";

// Parses argv[1...]; an InvalidInput error names the first bad argument.
foundation::Result<StationOptions> parseStationOptions(int argc, char** argv);

}  // namespace corvane::station
