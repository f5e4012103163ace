/*
 * Defines corvane-station's command-line options and completes them after parsing.
 * declareStationOptions binds each option to a field of the given StationOptions, so the parse
 * writes straight into it. completeStationOptions must run afterwards: it fills the bus address
 * from the environment and makes the checks the parser does not.
 */
#include "station/StationOptions.h"

#include <cstdlib>

namespace corvane::station {

void declareStationOptions(foundation::OptionParser& parser, StationOptions& options) {
  using foundation::OptionValue;
  parser
      .option("--bus", OptionValue::text(options.busAddress, "ADDRESS"),
              "the private bus to serve org.bluez on\n"
              "(default: $CORVANE_BLUETOOTH_BUS, else $DBUS_SYSTEM_BUS_ADDRESS)")
      .flag("--headless", options.headless, "no window (snapshots only, with --snapshot)")
      .option("--exit-after", OptionValue::seconds(options.exitAfterSeconds), "stop after SECONDS")
      .flag("--second-station", options.secondStation, "a second station, \"Corvane Station 2\"")
      .option("--drop-link-after", OptionValue::seconds(options.dropLinkAfterSeconds),
              "drop each link SECONDS after it was made")
      .flag("--bad-readings", options.badReadings,
            "notify readings that are not numbers (\"nan,40\"...)")
      .option("--oversized-reading",
              OptionValue::integer(options.oversizedReadingBytes, 0, 64 << 20, "BYTES"),
              "pad every second reading to BYTES (its humidity's digits go on)")
      .option("--reading-interval", OptionValue::seconds(options.readingIntervalSeconds),
              "time between readings, at least 0.1 (default 5)")
      .option("--device-dir", OptionValue::path(options.deviceDir),
              "taken as every program takes it; the station keeps nothing there");
}

foundation::Status completeStationOptions(StationOptions& options) {
  auto bad = [](const char* message) {
    return foundation::makeError(foundation::ErrorKind::InvalidInput, message);
  };
  // The interval is checked before the bus, so a bad interval is reported even when no bus is
  // found.
  if (options.readingIntervalSeconds < 0.1) {
    return bad("--reading-interval needs at least 0.1 seconds");
  }
  if (options.busAddress.empty()) {
    // The variables are tried in order, and an empty value counts as unset: if
    // CORVANE_BLUETOOTH_BUS is set but empty, DBUS_SYSTEM_BUS_ADDRESS is used.
    for (const char* name : {"CORVANE_BLUETOOTH_BUS", "DBUS_SYSTEM_BUS_ADDRESS"}) {
      if (const char* address = std::getenv(name); address && *address) {
        options.busAddress = address;
        break;
      }
    }
  }
  // Owning org.bluez on the machine's own system bus would stand in for the real stack: the
  // station only ever serves a private bus that someone named.
  if (options.busAddress.empty()) {
    return bad(
        "no bus: start a private one (dbus-daemon --session) and give its address with "
        "--bus, $CORVANE_BLUETOOTH_BUS or $DBUS_SYSTEM_BUS_ADDRESS");
  }
  return foundation::ok();
}

}  // namespace corvane::station
