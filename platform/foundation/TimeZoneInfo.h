#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::foundation {

// The process's current time zone and offsets of IANA zones. Thread-safe.
class TimeZoneInfo {
 public:
  // The IANA id of the current zone: the one set for tests, else $TZ (a leading ':' dropped),
  // else the target of /etc/localtime, else /etc/timezone, else "UTC".
  static std::string currentIdentifier();
  // Tests: override the current zone (nullopt restores the environment's).
  static void setCurrentForTesting(std::optional<std::string> zoneId);

  // Offset from GMT in seconds of the current zone at the instant (seconds since the epoch).
  static int secondsFromGMT(double atSeconds);
  // The same for a zone id; an unknown id gives 0 (UTC).
  static int secondsFromGMT(std::string_view zoneId, double atSeconds);
  // True when ICU knows the zone id.
  static bool isKnownIdentifier(std::string_view zoneId);
};

}  // namespace corvane::foundation
