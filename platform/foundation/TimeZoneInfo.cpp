/*
 * Finds the current time zone's identifier and its offsets through ICU. currentIdentifier()
 * answers the test override when one is set, else reads TZ, then the /etc/localtime link, then
 * /etc/timezone, and falls back to "UTC". Nothing is cached, so each call reads the system again.
 * Each offset or validity query builds a fresh ICU zone from the identifier. A SingletonRegistry
 * reset clears the override between tests.
 */
#include "platform/foundation/TimeZoneInfo.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "platform/foundation/SingletonRegistry.h"

namespace corvane::foundation {

namespace {

std::mutex& overrideMutex() {
  static std::mutex m;
  return m;
}
std::optional<std::string>& overrideZone() {
  static std::optional<std::string> zone;
  return zone;
}

// "/usr/share/zoneinfo/Asia/Shanghai" -> "Asia/Shanghai".
std::string zoneFromPath(const std::string& path) {
  constexpr std::string_view marker = "zoneinfo/";
  // rfind takes the last marker, so "/a/zoneinfo/b/zoneinfo/Asia/Tokyo" gives "Asia/Tokyo". No
  // marker gives "", which callers treat as not found.
  auto at = path.rfind(marker);
  if (at == std::string::npos) return {};
  std::string zone = path.substr(at + marker.size());
  // Debian keeps "posix/" and "right/" copies of the database.
  for (std::string_view prefix : {"posix/", "right/"}) {
    if (zone.rfind(prefix, 0) == 0) zone.erase(0, prefix.size());
  }
  return zone;
}

std::string trim(std::string text) {
  const char* space = " \t\r\n";
  auto first = text.find_first_not_of(space);
  if (first == std::string::npos) return {};
  auto last = text.find_last_not_of(space);
  return text.substr(first, last - first + 1);
}

std::string environmentZone() {
  // TZ wins when set: a leading ':' is dropped, an empty value means "UTC" and a name is returned
  // as is. An absolute path counts only when it contains "zoneinfo/"; otherwise the lookup falls
  // through.
  if (const char* tz = std::getenv("TZ")) {
    std::string zone = tz;
    if (!zone.empty() && zone.front() == ':') zone.erase(0, 1);
    if (zone.empty()) return "UTC";
    if (zone.front() == '/') {
      std::string fromPath = zoneFromPath(zone);
      if (!fromPath.empty()) return fromPath;
    } else {
      return zone;
    }
  }
  std::error_code ec;
  auto target = std::filesystem::read_symlink("/etc/localtime", ec);
  if (!ec) {
    std::string zone = zoneFromPath(target.string());
    if (!zone.empty()) return zone;
  }
  std::ifstream file("/etc/timezone");
  std::string line;
  if (file && std::getline(file, line)) {
    line = trim(line);
    if (!line.empty()) return line;
  }
  return "UTC";
}

std::unique_ptr<icu::TimeZone> makeZone(std::string_view zoneId) {
  return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
      icu::StringPiece(zoneId.data(), static_cast<int32_t>(zoneId.size())))));
}

}  // namespace

std::string TimeZoneInfo::currentIdentifier() {
  {
    std::lock_guard lock(overrideMutex());
    // The override is returned without checking that it names a real zone.
    if (overrideZone()) return *overrideZone();
  }
  return environmentZone();
}

void TimeZoneInfo::setCurrentForTesting(std::optional<std::string> zoneId) {
  std::lock_guard lock(overrideMutex());
  overrideZone() = std::move(zoneId);
}

int TimeZoneInfo::secondsFromGMT(double atSeconds) {
  return secondsFromGMT(currentIdentifier(), atSeconds);
}

int TimeZoneInfo::secondsFromGMT(std::string_view zoneId, double atSeconds) {
  auto zone = makeZone(zoneId);
  // A null zone and an ICU failure both answer 0, the same as GMT.
  if (!zone) return 0;
  int32_t raw = 0;
  int32_t dst = 0;
  UErrorCode status = U_ZERO_ERROR;
  // false marks the time as UTC. Offsets come in milliseconds: 5 h 30 min standard time and no
  // daylight saving give (19800000 + 0) / 1000 = 19800.
  zone->getOffset(atSeconds * 1000.0, false, raw, dst, status);
  if (U_FAILURE(status)) return 0;
  return (raw + dst) / 1000;
}

bool TimeZoneInfo::isKnownIdentifier(std::string_view zoneId) {
  if (zoneId.empty()) return false;
  auto zone = makeZone(zoneId);
  if (!zone) return false;
  icu::UnicodeString id;
  icu::UnicodeString unknown;
  zone->getID(id);
  // ICU returns its unknown zone for an unrecognised name, so comparing IDs tells a real zone from
  // that fallback.
  icu::TimeZone::getUnknown().getID(unknown);
  return id != unknown;
}

namespace {
// Tests begin from the state of a fresh process (see SingletonRegistry).
[[maybe_unused]] const bool kTimeZoneInfoResetRegistered = foundation::SingletonRegistry::add(
    "TimeZoneInfo", [] { TimeZoneInfo::setCurrentForTesting(std::nullopt); });
}  // namespace

}  // namespace corvane::foundation
