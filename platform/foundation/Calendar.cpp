/*
 * Computes hour and day starts, offsets and components of Unix-second instants through ICU
 * calendars, cached per thread for each locale and zone pair. Each method fetches its calendar,
 * loads the instant in milliseconds, works on it and converts back to seconds. A missing calendar,
 * a non-finite instant or an ICU failure gives back the instant unchanged, or 0 for a component.
 */
#include "platform/foundation/Calendar.h"

#include <unicode/calendar.h>
#include <unicode/timezone.h>

#include <cmath>
#include <map>
#include <utility>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/IcuSupport.h"
#include "platform/foundation/TimeZoneInfo.h"

namespace corvane::foundation {

namespace {

UCalendarDateFields field(CalendarUnit unit) {
  // Adding a day through UCAL_DATE keeps the local clock time, which is why a day across a
  // daylight-saving change spans 23 or 25 hours.
  return unit == CalendarUnit::hour ? UCAL_HOUR_OF_DAY : UCAL_DATE;
}

// One ICU calendar per (locale, zone) and thread; nullptr when ICU cannot make one. The
// calendar is set to an instant before each use, so its state carries nothing over.
icu::Calendar* calendarFor(const std::string& locale, const std::string& zone) {
  thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<icu::Calendar>> cache;
  auto key = std::make_pair(locale, zone);
  auto found = cache.find(key);
  if (found != cache.end()) return found->second.get();
  // Once 16 pairs are cached, the whole cache is dropped rather than one entry evicted.
  if (cache.size() >= 16) cache.clear();
  UErrorCode status = U_ZERO_ERROR;
  // createInstance takes ownership of the zone created here.
  std::unique_ptr<icu::Calendar> made(
      icu::Calendar::createInstance(icu::TimeZone::createTimeZone(icusupport::unicode(zone)),
                                    icusupport::makeLocale(locale), status));
  // A failed build is cached as nullptr, so later calls for that pair get nullptr without retrying
  // until the cache is next cleared.
  if (U_FAILURE(status)) made.reset();
  auto* raw = made.get();
  cache.emplace(std::move(key), std::move(made));
  return raw;
}

}  // namespace

Calendar Calendar::current() {
  return Calendar(DateFormatter::currentLocaleIdentifier(), TimeZoneInfo::currentIdentifier());
}

Calendar::Calendar(std::string localeId, std::string timeZoneId)
    : locale_(localeId.empty() ? DateFormatter::currentLocaleIdentifier() : std::move(localeId)),
      timeZone_(std::move(timeZoneId)) {}

double Calendar::startOf(CalendarUnit unit, double instant) const {
  icu::Calendar* calendar = calendarFor(locale_, timeZone_);
  if (!calendar || !std::isfinite(instant)) return instant;
  UErrorCode status = U_ZERO_ERROR;
  // ICU works in milliseconds; the result is divided by 1000 on the way out.
  calendar->setTime(instant * 1000.0, status);
  calendar->set(UCAL_MILLISECOND, 0);
  calendar->set(UCAL_SECOND, 0);
  calendar->set(UCAL_MINUTE, 0);
  // Example: 14:37:12 local time gives 14:00:00 for an hour, and 00:00:00 of the same day for a
  // day.
  if (unit == CalendarUnit::day) calendar->set(UCAL_HOUR_OF_DAY, 0);
  const UDate start = calendar->getTime(status);
  if (U_FAILURE(status)) return instant;
  // Where the zone skips midnight (a daylight-saving change at 00:00), ICU moves forward to
  // the first hour that exists; the day still starts before the instant.
  return start / 1000.0;
}

double Calendar::adding(CalendarUnit unit, int count, double instant) const {
  icu::Calendar* calendar = calendarFor(locale_, timeZone_);
  if (!calendar || !std::isfinite(instant)) return instant;
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(instant * 1000.0, status);
  calendar->add(field(unit), count, status);
  const UDate moved = calendar->getTime(status);
  return U_FAILURE(status) ? instant : moved / 1000.0;
}

int Calendar::component(CalendarUnit unit, double instant) const {
  icu::Calendar* calendar = calendarFor(locale_, timeZone_);
  if (!calendar || !std::isfinite(instant)) return 0;
  UErrorCode status = U_ZERO_ERROR;
  calendar->setTime(instant * 1000.0, status);
  const int value = calendar->get(field(unit), status);
  return U_FAILURE(status) ? 0 : value;
}

Calendar::Interval Calendar::interval(CalendarUnit unit, double instant) const {
  const double start = startOf(unit, instant);
  // The end is the start moved by one unit, so a day interval spans the day's real length in the
  // zone.
  return {start, adding(unit, 1, start)};
}

}  // namespace corvane::foundation
