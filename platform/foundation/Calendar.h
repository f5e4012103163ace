#pragma once

#include <memory>
#include <string>

namespace corvane::foundation {

// The calendar units that date arithmetic here knows.
enum class CalendarUnit { hour, day };

// Calendar arithmetic on instants (seconds since the Unix epoch) in one time zone and in the
// calendar of one locale: where the hour or the day that holds an instant begins, the instant
// some hours or days later (days follow the zone's daylight-saving changes, so a day may last
// 23 or 25 hours), and the hour of the day or the day of the month.
//
// A cheap value; the ICU calendar behind it is built once per (locale, zone) and thread.
// Instants that are not finite come back unchanged, and their components are 0.
class Calendar {
 public:
  // The current locale's calendar in the current time zone (what the device uses).
  static Calendar current();
  // An unknown zone id counts as UTC; "" for the locale means the current one.
  Calendar(std::string localeId, std::string timeZoneId);

  const std::string& localeIdentifier() const { return locale_; }
  const std::string& timeZoneIdentifier() const { return timeZone_; }

  // The first instant of the hour or day that holds `instant`.
  double startOf(CalendarUnit unit, double instant) const;
  // `instant` moved by `count` hours or days (negative: back).
  double adding(CalendarUnit unit, int count, double instant) const;
  // The hour of the day (0...23) or the day of the month (from 1).
  int component(CalendarUnit unit, double instant) const;

  // The hour or day that holds `instant`: [start, end).
  struct Interval {
    double start = 0;
    double end = 0;
  };
  Interval interval(CalendarUnit unit, double instant) const;

 private:
  std::string locale_;
  std::string timeZone_;
};

}  // namespace corvane::foundation
