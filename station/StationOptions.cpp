#include "station/StationOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace corvane::station {

namespace {

std::optional<double> parseSeconds(std::string_view text) {
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) ||
      value < 0) {
    return std::nullopt;
  }
  return value;
}

foundation::Error bad(std::string message) {
  return foundation::makeError(foundation::ErrorKind::InvalidInput, std::move(message));
}

}  // namespace

foundation::Result<StationOptions> parseStationOptions(int argc, char** argv) {
  StationOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool takesValue = arg == "--bus" || arg == "--exit-after" || arg == "--drop-link-after" ||
                            arg == "--reading-interval";
    std::string_view value;
    if (takesValue) {
      if (i + 1 >= argc) return bad(std::string(arg) + " needs a value");
      value = argv[++i];
    }
    auto seconds = [&]() -> std::optional<double> { return parseSeconds(value); };
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--second-station") {
      options.secondStation = true;
    } else if (arg == "--bad-readings") {
      options.badReadings = true;
    } else if (arg == "--bus") {
      if (value.empty()) return bad("--bus needs an address");
      options.busAddress = std::string(value);
    } else if (arg == "--exit-after") {
      if (!(options.exitAfterSeconds = seconds())) return bad("--exit-after needs seconds");
    } else if (arg == "--drop-link-after") {
      if (!(options.dropLinkAfterSeconds = seconds()))
        return bad("--drop-link-after needs seconds");
    } else if (arg == "--reading-interval") {
      auto interval = seconds();
      if (!interval || *interval < 0.1) return bad("--reading-interval needs at least 0.1 seconds");
      options.readingIntervalSeconds = *interval;
    } else {
      return bad("unknown option \"" + std::string(arg) + "\"");
    }
  }
  if (options.busAddress.empty()) {
    for (const char* name : {"CORVANE_BLUETOOTH_BUS", "DBUS_SYSTEM_BUS_ADDRESS"}) {
      if (const char* address = std::getenv(name); address && *address) {
        options.busAddress = address;
        break;
      }
    }
  }
  // Owning org.bluez on the machine's own system bus would stand in for the real stack: the
  // station only ever serves a private bus that someone named.
  if (options.busAddress.empty() && !options.help) {
    return bad(
        "no bus: start a private one (dbus-daemon --session) and give its address with "
        "--bus or $DBUS_SYSTEM_BUS_ADDRESS");
  }
  return options;
}

}  // namespace corvane::station
