#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace corvane::service {

// Calendar arithmetic for the service's documents. Pure functions; times are whole seconds
// since the Unix epoch (UTC), offsets are seconds east of UTC.
struct CivilTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 4;  // 0 = Sunday
};

CivilTime civilTime(std::int64_t utcSeconds, int offsetSeconds);
// Seconds since the epoch of 00:00 UTC of a calendar date.
std::int64_t daysFromCivil(int year, int month, int day);

// "2022-09-01T23:00:00+0800": the local time at the offset, then the offset as +HHMM.
std::string isoLocalTime(std::int64_t utcSeconds, int offsetSeconds);
// "+09:00"
std::string offsetWithColon(int offsetSeconds);
// "Monday" ... "Sunday" for 0 = Sunday.
const char* weekdayName(int weekday);
// The instant of 00:00 local time of the local day that holds `utcSeconds`.
std::int64_t localMidnight(std::int64_t utcSeconds, int offsetSeconds);

// The UTC offset of a place at an instant. The default estimates the zone from the longitude
// (whole hours, 15 degrees each), which is close enough for synthetic weather.
using ZoneOffsetFunction = std::function<int(double latitude, double longitude, double atSeconds)>;
int approximateZoneOffset(double latitude, double longitude, double atSeconds);
// The offset of the place's real time zone (nearest known place, daylight saving included);
// the longitude estimate where the lookup knows no zone (open sea, missing data).
int placeZoneOffset(double latitude, double longitude, double atSeconds);

}  // namespace corvane::service
