#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::foundation {

// Formats and parses dates with an ICU pattern ("yyyy-MM-dd", "hh:mm a", ...), a locale
// identifier ("en_US", "zh_CN", "zh-Hans", ...), an IANA time zone and a calendar.
// Dates are seconds since the Unix epoch (UTC), as the clock gives them.
//
// Defaults: the current locale (currentLocaleIdentifier()), the current time zone
// (TimeZoneInfo::currentIdentifier()) and the locale's own calendar. Formatting uses that
// calendar; parsing always reads the fields in the Gregorian calendar, so "yyyy" is never a
// Buddhist or Japanese year when text is read.
//
// Parsing is strict: the whole text must match the pattern and fields must be in range.
//
// A DateFormatter is a cheap value: the ICU formatter behind it is built once per
// (pattern, locale, zone, calendar) and kept in a per-thread cache, so formatting a row of a
// list costs no set-up. string() and date() may be called from any thread; the setters are
// not synchronised.
class DateFormatter {
 public:
  DateFormatter();
  explicit DateFormatter(std::string pattern);
  DateFormatter(std::string pattern, std::string localeId);
  DateFormatter(std::string pattern, std::string localeId, std::string timeZoneId);

  // A formatter with the locale's own pattern for the ICU skeleton `skeleton`: the fields
  // asked for, in the order, punctuation and hour cycle the locale writes them, the hour as
  // wide as asked. "EEEjj" is the abbreviated weekday with the two-digit hour of the locale's
  // 12- or 24-hour clock ("Thu, 02 PM", "Thu, 14"), "dd" the two-digit day of the month,
  // "MMMdj" and "yMMMd" a short date with or without the hour. In the current locale and
  // zone unless given.
  static DateFormatter withTemplate(std::string_view skeleton);
  static DateFormatter withTemplate(std::string_view skeleton, std::string localeId,
                                    std::string timeZoneId);
  // The pattern behind withTemplate; "" when ICU has none for the skeleton.
  static std::string bestPattern(std::string_view skeleton, std::string_view localeId);

  const std::string& pattern() const { return pattern_; }
  const std::string& localeIdentifier() const { return locale_; }
  const std::string& timeZoneIdentifier() const { return timeZone_; }
  // "" means the locale's own calendar.
  const std::string& calendarIdentifier() const { return calendar_; }

  void setPattern(std::string pattern) { pattern_ = std::move(pattern); }
  void setLocaleIdentifier(std::string localeId) { locale_ = std::move(localeId); }
  // An unknown zone id falls back to UTC ("Etc/Unknown" in ICU).
  void setTimeZoneIdentifier(std::string zoneId) { timeZone_ = std::move(zoneId); }
  // A CLDR calendar id ("gregorian", "buddhist", "japanese", ...); "" for the locale's own.
  void setCalendarIdentifier(std::string calendarId) { calendar_ = std::move(calendarId); }

  // The text of the instant; "" when the pattern or locale cannot be used, or the instant is
  // not a finite number.
  std::string string(double secondsSinceEpoch) const;
  // The instant the text names, or nullopt when it does not match the pattern.
  std::optional<double> date(std::string_view text) const;

  // The process's current locale for formatting: the one set for tests, else ICU's default
  // (from LC_ALL / LC_TIME / LANG; "C" and "POSIX" read as "en_US_POSIX").
  static std::string currentLocaleIdentifier();
  // The locale that writes dates in the language `localization` names ("en", "zh-Hans",
  // "zh-Hant-TW"): the current locale when it writes that language in that script, so its
  // region's conventions stay, else the language's own locale ("zh_Hans").
  static std::string localeForLanguage(std::string_view localization);
  // Tests: override the current locale (nullopt restores the environment's).
  static void setCurrentLocaleForTesting(std::optional<std::string> localeId);

 private:
  std::string pattern_;
  std::string locale_;
  std::string timeZone_;
  std::string calendar_;
};

// Reads "yyyy-MM-dd'T'HH:mm:ss" followed by an offset "Z", "+hh:mm" or "+hhmm" (also "-"),
// in the Gregorian calendar with a POSIX locale, whatever the process's locale and calendar.
// "2022-09-01T23:00:00+0800" gives 2022-09-01T15:00:00Z. Anything else (a date alone,
// trailing text, a field out of range) gives nullopt.
std::optional<double> parseISO8601(std::string_view text);

}  // namespace corvane::foundation
