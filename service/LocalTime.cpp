/*
 * Converts between Unix seconds and proleptic Gregorian dates by splitting time into 400-year eras
 * of 146097 days, then formats local times, offsets and weekday names. floorDiv keeps instants
 * before the epoch on the right day. placeZoneOffset asks the zone lookup for the place's zone and
 * falls back to the longitude estimate for open sea or an identifier TimeZoneInfo does not know.
 */
#include "service/LocalTime.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/foundation/TimeZoneInfo.h"
#include "platform/location/TimeZoneLookup.h"

namespace corvane::service {

namespace {

// Rounds toward negative infinity, so floorDiv(-1, 86400) is -1 where plain division gives 0; b
// must not be zero.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

std::int64_t daysFromCivil(int year, int month, int day) {
  // Proleptic Gregorian calendar, days since 1970-01-01.
  std::int64_t y = year - (month <= 2 ? 1 : 0);
  std::int64_t era = floorDiv(y, 400);
  std::int64_t yoe = y - era * 400;
  // Months count from March so February's leap day falls last: March is 0, January 10, February
  // 11, which is why January and February belong to the previous year above.
  std::int64_t mp = (month + 9) % 12;
  std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
  std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Makes 1970-01-01 come out as 0: era 4 and doe 135080 give 584388 + 135080 - 719468.
  return era * 146097 + doe - 719468;
}

CivilTime civilTime(std::int64_t utcSeconds, int offsetSeconds) {
  std::int64_t local = utcSeconds + offsetSeconds;
  std::int64_t days = floorDiv(local, 86400);
  std::int64_t secondsOfDay = local - days * 86400;

  std::int64_t z = days + 719468;
  std::int64_t era = floorDiv(z, 146097);
  std::int64_t doe = z - era * 146097;
  // Removing the leap days first lets division by 365 give the year of the era, 0..399; the era's
  // last day, doe 146096, gives 399.
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;

  CivilTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2 ? 1 : 0));
  t.hour = static_cast<int>(secondsOfDay / 3600);
  t.minute = static_cast<int>((secondsOfDay % 3600) / 60);
  t.second = static_cast<int>(secondsOfDay % 60);
  // The double modulo keeps days before the epoch in 0..6: days -1 gives 3, Wednesday.
  t.weekday = static_cast<int>(((days + 4) % 7 + 7) % 7);  // 1970-01-01 was a Thursday
  return t;
}

std::string isoLocalTime(std::int64_t utcSeconds, int offsetSeconds) {
  CivilTime t = civilTime(utcSeconds, offsetSeconds);
  // The sign is printed on its own so a -30 minute offset still shows as -0030; -19800 gives 330
  // minutes, "-0530".
  int magnitude = std::abs(offsetSeconds) / 60;
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d%02d", t.year, t.month,
                t.day, t.hour, t.minute, t.second, offsetSeconds < 0 ? '-' : '+', magnitude / 60,
                magnitude % 60);
  return text;
}

std::string offsetWithColon(int offsetSeconds) {
  int magnitude = std::abs(offsetSeconds) / 60;
  char text[16];
  std::snprintf(text, sizeof text, "%c%02d:%02d", offsetSeconds < 0 ? '-' : '+', magnitude / 60,
                magnitude % 60);
  return text;
}

const char* weekdayName(int weekday) {
  static const char* const names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};
  return names[((weekday % 7) + 7) % 7];
}

std::int64_t localMidnight(std::int64_t utcSeconds, int offsetSeconds) {
  // Offset +3600 at utcSeconds 0 gives floorDiv(3600, 86400) = 0, so -3600: 23:00 UTC the day
  // before.
  return floorDiv(utcSeconds + offsetSeconds, 86400) * 86400 - offsetSeconds;
}

int approximateZoneOffset(double /*latitude*/, double longitude, double /*atSeconds*/) {
  // Nearest whole hour, halves away from zero, clamped: longitude 172.6 gives 12, -180 gives -12.
  double hours = std::round(longitude / 15.0);
  if (hours > 12) hours = 12;
  if (hours < -12) hours = -12;
  return static_cast<int>(hours) * 3600;
}

int placeZoneOffset(double latitude, double longitude, double atSeconds) {
  std::string zone = location::TimeZoneLookup::shared().zoneIdentifier(latitude, longitude);
  if (zone == location::TimeZoneLookup::kOpenSeaZone ||
      !foundation::TimeZoneInfo::isKnownIdentifier(zone))
    return approximateZoneOffset(latitude, longitude, atSeconds);
  return foundation::TimeZoneInfo::secondsFromGMT(zone, atSeconds);
}

}  // namespace corvane::service
