/*
 * Formats and parses dates through ICU, with one SimpleDateFormat per configuration cached in each
 * thread. A DateFormatter holds only four strings. string() and date() build a FormatterKey of
 * views into them, and cachedFormatter finds a matching formatter or builds one with
 * buildFormatter. bestPattern keeps its own per-thread cache of pattern generators, one per
 * locale. The current locale is a mutex-guarded test override, else ICU's default. parseISO8601
 * reads fixed-width ISO text by hand with std::chrono and does not use ICU.
 */
#include "platform/foundation/DateFormatter.h"

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <string_view>
#include <tuple>

#include "platform/foundation/IcuSupport.h"
#include "platform/foundation/SingletonRegistry.h"
#include "platform/foundation/TimeZoneInfo.h"

namespace corvane::foundation {

namespace {

// Function-local statics are built on first use, and this mutex guards every read and write of the
// override from any thread.
std::mutex& localeMutex() {
  static std::mutex m;
  return m;
}
std::optional<std::string>& overrideLocale() {
  static std::optional<std::string> locale;
  return locale;
}

using icusupport::makeLocale;
using icusupport::unicode;

// Part of the cache key: parse formatters differ from format formatters in calendar and leniency,
// so the two never share an entry.
enum class Use { Format, Parse };

// Borrows the caller's strings; it is only valid for the duration of one lookup and is never
// stored in the cache.
struct FormatterKey {
  std::string_view pattern;
  std::string_view locale;
  std::string_view zone;
  std::string_view calendar;
  Use use;
  // Orders keys lexicographically by pattern, locale, zone, calendar, then use.
  auto tied() const { return std::tie(pattern, locale, zone, calendar, use); }
};

// Owns the texts that a cached formatter was built from.
struct StoredKey {
  // Copies the viewed texts so the map key outlives the DateFormatter that asked for it.
  explicit StoredKey(const FormatterKey& key)
      : pattern(key.pattern),
        locale(key.locale),
        zone(key.zone),
        calendar(key.calendar),
        use(key.use) {}
  std::string pattern;
  std::string locale;
  std::string zone;
  std::string calendar;
  Use use;
  FormatterKey view() const { return {pattern, locale, zone, calendar, use}; }
};

// is_transparent lets map::find compare a FormatterKey with stored keys directly, so a lookup
// builds no StoredKey and no strings.
struct KeyLess {
  using is_transparent = void;
  static FormatterKey view(const FormatterKey& key) { return key; }
  static FormatterKey view(const StoredKey& key) { return key.view(); }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return view(a).tied() < view(b).tied();
  }
};

// Builds the ICU formatter for one configuration; nullptr when ICU refuses the pattern.
std::unique_ptr<icu::SimpleDateFormat> buildFormatter(const FormatterKey& key) {
  icu::Locale locale = makeLocale(std::string(key.locale));
  UErrorCode status = U_ZERO_ERROR;
  // Text is always read in the Gregorian calendar, whatever the locale's own calendar is.
  std::string calendarKeyword(key.use == Use::Parse ? "gregorian" : key.calendar);
  // With an empty calendar_ (format use), no keyword is set and the locale keeps its own calendar.
  if (!calendarKeyword.empty()) {
    locale.setKeywordValue("calendar", calendarKeyword.c_str(), status);
    if (U_FAILURE(status)) return nullptr;
  }
  auto formatter = std::make_unique<icu::SimpleDateFormat>(unicode(key.pattern), locale, status);
  if (U_FAILURE(status)) return nullptr;
  // Both calendar constructors below take ownership of this zone, so it is not deleted here.
  icu::TimeZone* zone = icu::TimeZone::createTimeZone(unicode(key.zone));
  std::unique_ptr<icu::Calendar> calendar;
  if (key.use == Use::Parse) {
    // Parsing always gets a Gregorian calendar, whatever calendar the locale keyword names.
    calendar = std::make_unique<icu::GregorianCalendar>(zone, locale, status);
  } else {
    calendar.reset(icu::Calendar::createInstance(zone, locale, status));
  }
  if (U_FAILURE(status) || !calendar) return nullptr;
  // adoptCalendar takes ownership, so release() is called only after every failure check has
  // passed.
  formatter->adoptCalendar(calendar.release());
  // Non-lenient parsing refuses out-of-range fields, such as month 13, instead of rolling them
  // over.
  if (key.use == Use::Parse) formatter->setLenient(false);
  return formatter;
}

// Formatters are costly to build and not safe to share between threads: each thread keeps
// its own, per configuration. Lookups compare views, so a cache hit allocates nothing.
icu::SimpleDateFormat* cachedFormatter(const FormatterKey& key) {
  thread_local std::map<StoredKey, std::unique_ptr<icu::SimpleDateFormat>, KeyLess> cache;
  auto found = cache.find(key);
  if (found != cache.end()) return found->second.get();
  // At 64 entries the whole cache is dropped rather than evicting one entry. A pointer returned
  // earlier stays valid only until a later call on the same thread clears the cache.
  if (cache.size() >= 64) cache.clear();
  // A nullptr result is cached too, so a pattern ICU refuses is not rebuilt on every call.
  auto made = buildFormatter(key);
  auto* raw = made.get();
  cache.emplace(StoredKey(key), std::move(made));
  return raw;
}

}  // namespace

// The constructors delegate down the chain: an empty pattern, then the current locale, then the
// current zone. calendar_ is left empty.
DateFormatter::DateFormatter() : DateFormatter(std::string()) {}

DateFormatter::DateFormatter(std::string pattern)
    : DateFormatter(std::move(pattern), currentLocaleIdentifier()) {}

DateFormatter::DateFormatter(std::string pattern, std::string localeId)
    : DateFormatter(std::move(pattern), std::move(localeId), TimeZoneInfo::currentIdentifier()) {}

DateFormatter::DateFormatter(std::string pattern, std::string localeId, std::string timeZoneId)
    : pattern_(std::move(pattern)),
      locale_(std::move(localeId)),
      timeZone_(std::move(timeZoneId)) {}

DateFormatter DateFormatter::withTemplate(std::string_view skeleton) {
  return withTemplate(skeleton, currentLocaleIdentifier(), TimeZoneInfo::currentIdentifier());
}

DateFormatter DateFormatter::withTemplate(std::string_view skeleton, std::string localeId,
                                          std::string timeZoneId) {
  // An empty result from bestPattern still yields a formatter, just with an empty pattern.
  std::string pattern = bestPattern(skeleton, localeId);
  return DateFormatter(std::move(pattern), std::move(localeId), std::move(timeZoneId));
}

std::string DateFormatter::bestPattern(std::string_view skeleton, std::string_view localeId) {
  // Pattern generators are costly to build: one per locale and thread, like the formatters.
  // The hour keeps the width the skeleton asks for ("jj": two digits), which the locale's
  // own patterns would not.
  thread_local std::map<std::string, std::unique_ptr<icu::DateTimePatternGenerator>, std::less<>>
      generators;
  auto found = generators.find(localeId);
  if (found == generators.end()) {
    // At 16 locales the whole generator cache is cleared.
    if (generators.size() >= 16) generators.clear();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> made(
        icu::DateTimePatternGenerator::createInstance(makeLocale(std::string(localeId)), status));
    // A failed generator is stored as null so it is not retried; the check below then returns "".
    if (U_FAILURE(status)) made.reset();
    found = generators.emplace(std::string(localeId), std::move(made)).first;
  }
  if (!found->second) return {};
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString pattern =
      found->second->getBestPattern(unicode(skeleton), UDATPG_MATCH_HOUR_FIELD_LENGTH, status);
  if (U_FAILURE(status)) return {};
  std::string text;
  pattern.toUTF8String(text);
  return text;
}

std::string DateFormatter::string(double secondsSinceEpoch) const {
  // Rejects NaN and infinity before any ICU work is done.
  if (!std::isfinite(secondsSinceEpoch)) return {};
  auto* formatter = cachedFormatter({pattern_, locale_, timeZone_, calendar_, Use::Format});
  if (!formatter) return {};
  icu::UnicodeString out;
  // UDate counts milliseconds: 1.5 seconds becomes 1500.0.
  formatter->format(secondsSinceEpoch * 1000.0, out);
  std::string text;
  out.toUTF8String(text);
  return text;
}

std::optional<double> DateFormatter::date(std::string_view text) const {
  auto* formatter = cachedFormatter({pattern_, locale_, timeZone_, calendar_, Use::Parse});
  if (!formatter) return std::nullopt;
  icu::UnicodeString input = unicode(text);
  icu::ParsePosition position(0);
  UDate when = formatter->parse(input, position);
  // The whole text must be consumed. With "yyyy-MM-dd", the input "2022-09-01x" stops at index 10
  // against a length of 11, so the result is nullopt.
  if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
  return when / 1000.0;
}

std::string DateFormatter::currentLocaleIdentifier() {
  {
    std::lock_guard lock(localeMutex());
    if (overrideLocale()) return *overrideLocale();
  }
  return icu::Locale::getDefault().getName();
}

std::string DateFormatter::localeForLanguage(std::string_view localization) {
  const icu::Locale wanted = makeLocale(std::string(localization));
  // A bogus or language-less identifier falls back to the current locale.
  if (wanted.isBogus() || *wanted.getLanguage() == '\0') return currentLocaleIdentifier();
  const std::string current = currentLocaleIdentifier();
  // Compare with the likely script filled in: "zh_CN" writes zh-Hans, "zh_TW" zh-Hant.
  auto maximized = [](icu::Locale locale) {
    UErrorCode status = U_ZERO_ERROR;
    locale.addLikelySubtags(status);
    return locale;
  };
  // Failures of addLikelySubtags are ignored, leaving the locale as given.
  const icu::Locale want = maximized(wanted);
  const icu::Locale have = maximized(makeLocale(current));
  // Region is not compared. For example, "en" against current "en_GB" gives en_Latn_US and
  // en_Latn_GB; language and script match, so "en_GB" is returned.
  if (std::string_view(want.getLanguage()) == have.getLanguage() &&
      std::string_view(want.getScript()) == have.getScript()) {
    return current;
  }
  // Otherwise the result is the canonical name of the requested locale.
  return wanted.getName();
}

void DateFormatter::setCurrentLocaleForTesting(std::optional<std::string> localeId) {
  std::lock_guard lock(localeMutex());
  overrideLocale() = std::move(localeId);
}

namespace {

// Reads exactly `count` ASCII digits at `pos`.
bool readDigits(std::string_view text, std::size_t& pos, int count, int& value) {
  // Bounds are checked first. On a bad digit, pos and value are left partly advanced, but every
  // caller then returns nullopt.
  if (pos + static_cast<std::size_t>(count) > text.size()) return false;
  value = 0;
  for (int i = 0; i < count; ++i) {
    char c = text[pos++];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

// The service's dates carry a numeric offset, so the instant needs no zone and no locale.
// Read by hand in the proleptic Gregorian calendar: no device calendar or locale can change
// what "yyyy" means here.
std::optional<double> parseISO8601(std::string_view text) {
  std::size_t pos = 0;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!readDigits(text, pos, 4, year) || !expect(text, pos, '-') ||
      !readDigits(text, pos, 2, month) || !expect(text, pos, '-') ||
      !readDigits(text, pos, 2, day) || !expect(text, pos, 'T') ||
      !readDigits(text, pos, 2, hour) || !expect(text, pos, ':') ||
      !readDigits(text, pos, 2, minute) || !expect(text, pos, ':') ||
      !readDigits(text, pos, 2, second)) {
    return std::nullopt;
  }
  // Second 60 is refused, so leap seconds do not parse.
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  using namespace std::chrono;
  const year_month_day ymd{std::chrono::year{year},
                           std::chrono::month{static_cast<unsigned>(month)},
                           std::chrono::day{static_cast<unsigned>(day)}};
  // ok() rejects impossible dates, such as 2023-02-29 or month 0.
  if (!ymd.ok()) return std::nullopt;

  // A zone designator is required: a date-time with no offset yields nullopt.
  if (pos >= text.size()) return std::nullopt;
  int offsetSeconds = 0;
  if (text[pos] == 'Z') {
    ++pos;
  } else if (text[pos] == '+' || text[pos] == '-') {
    const int sign = text[pos] == '-' ? -1 : 1;
    ++pos;
    int offsetHours = 0, offsetMinutes = 0;
    if (!readDigits(text, pos, 2, offsetHours)) return std::nullopt;
    // The colon is optional, so "+08:00" and "+0800" both parse.
    if (pos < text.size() && text[pos] == ':') ++pos;
    if (!readDigits(text, pos, 2, offsetMinutes)) return std::nullopt;
    if (offsetHours > 23 || offsetMinutes > 59) return std::nullopt;
    // For example, "-05:30" gives -(5*3600 + 30*60) = -19800 seconds.
    offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
  } else {
    return std::nullopt;
  }
  if (pos != text.size()) return std::nullopt;

  // Counts days since 1970-01-01 in the proleptic Gregorian calendar.
  const auto days = sys_days(ymd).time_since_epoch().count();
  const double local = static_cast<double>(days) * 86400.0 + hour * 3600 + minute * 60 + second;
  // The local wall time is counted as if it were UTC, then the offset is subtracted. For
  // 23:00:00+0800, 28800 seconds are removed, giving 15:00:00Z.
  return local - offsetSeconds;
}

namespace {
// Tests begin from the state of a fresh process (see SingletonRegistry).
[[maybe_unused]] const bool kDateFormatterResetRegistered = foundation::SingletonRegistry::add(
    "DateFormatter", [] { DateFormatter::setCurrentLocaleForTesting(std::nullopt); });
}  // namespace

}  // namespace corvane::foundation
