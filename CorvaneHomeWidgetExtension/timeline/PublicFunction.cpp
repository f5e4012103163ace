/*
 * Implements the extension's small helpers, mostly by passing the call on to the shared library.
 * The weather-symbol lookup and number reading are done here. A phrase is matched against the
 * exact rows first, then the keyword rows, and falls back to "blank". Numbers go through strtod_l
 * in a C locale made once per process, so the reading never follows the device's decimal point.
 * coordinate narrows decimalNumber: first it refuses any character outside plain decimal notation,
 * then any value that is not finite. The only state kept between calls is that locale.
 */
#include "CorvaneHomeWidgetExtension/timeline/PublicFunction.h"

#include <locale.h>
#include <stdlib.h>

#include <array>
#include <cctype>
#include <cmath>

#include "CorvaneShared/AppGroupReader.h"
#include "CorvaneShared/ChineseText.h"
#include "CorvaneShared/ISODate.h"
#include "CorvaneShared/LanguageCode.h"
#include "CorvaneShared/NumberText.h"
#include "CorvaneShared/ServiceSession.h"
#include "CorvaneShared/WeatherPhrases.h"
#include "platform/foundation/Graphemes.h"

namespace corvane::widget {
namespace {

using shared::KeywordRule;
using shared::PhraseRule;

// The service sends some phrases both joined and spaced ("Chancerain" and "Chance Rain"), so each
// form gets its own row. A phrase with no row, such as "Heavy Snow", falls to the keywords: "snow"
// is the first keyword its lower-cased text holds, so it becomes "cloud.snow".
constexpr auto kSymbolPhrases = std::to_array<PhraseRule>({
    {"Chanceflurries", "cloud.snow"},
    {"Chance Flurries", "cloud.snow"},
    {"Chancerain", "rain"},
    {"Chance Rain", "rain"},
    {"Chancesleat", "cloud.hail"},
    {"Chance Sleat", "cloud.hail"},
    {"Chancesnow", "cloud.snow"},
    {"Chance Snow", "cloud.snow"},
    {"Chancetstorms", "cloud.bolt.rain"},
    {"Chance Tstorms", "cloud.bolt.rain"},
    {"Chance Thunderstorms", "cloud.bolt.rain"},
    {"Clear", "cloud"},
    {"Mostly Clear", "cloud"},
    {"Cloudy", "cloud"},
    {"Flurries", "cloud.snow"},
    {"Hazy", "smoke"},
    {"Haze", "smoke"},
    {"Fog", "fog"},
    {"Mostlycloudy", "smoke"},
    {"Mostly Cloudy", "smoke"},
    {"Mostlysunny", "sun.min"},
    {"Mostly Sunny", "sun.min"},
    {"Partlycloudy", "cloud"},
    {"Partly Cloudy", "cloud"},
    {"Partly Cloudy/Wind", "cloud"},
    {"Partlysunny", "sun.min"},
    {"Partly Sunny", "sun.min"},
    {"Rain", "cloud.rain"},
    {"Light Rain", "cloud.rain"},
    {"Sleat", "snowflake"},
    {"Snow", "cloud.snow"},
    {"Sunny", "sun.max"},
    {"Tstorms", "cloud.bolt"},
    {"Thunderstorms", "cloud.bolt"},
    {"Showers", "cloud.heavyrain"},
    {"AM Showers", "cloud.heavyrain"},
    {"PM Showers", "cloud.heavyrain"},
    {"AM Rain", "cloud.heavyrain"},
    {"PM Rain", "cloud.heavyrain"},
    {"Showers Late", "cloud.heavyrain"},
    {"PM Showers/Wind", "cloud.heavyrain"},
    {"Showers Early", "cloud.heavyrain"},
    {"Scattered Thunderstorms", "cloud.bolt"},
    {"Isolated Thunderstorms", "cloud.bolt"},
    {"AM Thunderstorms", "cloud.bolt"},
    {"PM Thunderstorms", "cloud.bolt"},
    {"Thunderstorms Late", "cloud.bolt"},
    {"Rain/Thunder", "cloud.bolt.rain"},
    {"Fair", "sun.min"},
    {"Sunny/Wind", "sun.min"},
    {"Clear/Wind", "wind"},
    {"AM Clouds/PM Sun", "cloud"},
    {"Light Rain with Thunder", "cloud.bolt.rain"},
    {"Squalls", "tornado"},
    {"Heavy Rain/Wind", "cloud.heavyrain"},
    {"Rain/Wind", "cloud.heavyrain"},
    {"Light Drizzle", "cloud.drizzle"},
    {"Fair/Wind", "wind"},
    {"Smoke", "smoke"},
});

// Order matters: "wind" before "clear", so a windy clear sky is wind.
constexpr auto kSymbolKeywords = std::to_array<KeywordRule>({
    {"shower", "cloud.rain"},
    {"thunder", "cloud.bolt"},
    {"rain", "cloud.rain"},
    {"cloud", "cloud"},
    {"sun", "sun.min"},
    {"snow", "cloud.snow"},
    {"wind", "wind.circle"},
    {"sleat", "snowflake.circle"},
    {"flurries", "cloud.snow"},
    {"hazy", "smoke"},
    {"clear", "cloud.circle"},
});

// strtod in the C locale whatever the process's locale is, so the point is always '.'.
locale_t cLocale() {
  // Made on the first call and kept for the life of the process, so each read reuses one locale
  // instead of building and freeing one.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

}  // namespace

// ---- Weather phrases ----------------------------------------------------------------------

std::string PublicFunction::weatherSymbolName(std::string_view phrase) {
  // The "blank" fallback means a phrase that matches nothing still names an image, so the result
  // is never empty.
  return std::string(shared::matchPhrase(phrase, kSymbolPhrases, kSymbolKeywords, "blank"));
}

std::string PublicFunction::weatherIconName(std::string_view phrase) {
  return std::string(shared::weatherIconName(phrase));
}

std::string PublicFunction::localizedWeatherPhrase(std::string_view phrase) {
  return shared::localizedWeatherPhrase(phrase);
}

std::string PublicFunction::shortenChinesePhrase(std::string_view text) {
  // The code is compared exactly, so "cn" is not among the codes whose text gets cut.
  const std::string code = currentLanguageCode();
  const bool chineseLanguage = code == "zhcn" || code == "zhtw";
  // Only Chinese text is cut: a phrase the tables do not translate stays in English, whole.
  if (chineseLanguage && containsChinese(text) && foundation::graphemeCount(text) >= 3) {
    return foundation::lastGraphemes(text, 2);
  }
  return std::string(text);
}

bool PublicFunction::containsChinese(std::string_view text) {
  return shared::containsChinese(text);
}

// ---- Language, app group, decryption ------------------------------------------------------

std::string PublicFunction::currentLanguageCode() {
  return std::string(shared::languageCodeFor(shared::preferredLocalization()));
}

json::Value PublicFunction::loadAppGroupJSON(shared::AppGroupJsonKey key) {
  return shared::AppGroupReader::loadJSON(key);
}

std::string PublicFunction::decryptResponse(std::string_view text) {
  return shared::ServiceSession::decrypt(text);
}

// ---- Dates and numbers --------------------------------------------------------------------

std::optional<double> PublicFunction::parseISODate(std::string_view text) {
  return shared::parseISODate(text);
}

std::string PublicFunction::formatNumber(int decimals, double value) {
  return shared::formatNumber(decimals, value);
}

std::optional<double> PublicFunction::decimalNumber(std::string_view text) {
  // strtod would skip leading blanks; the whole text must be the number.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
  const std::string copy(text);  // strtod needs the terminating NUL
  char* end = nullptr;
  // An out-of-range text such as "1e999" reads as infinity rather than failing, and errno is not
  // looked at.
  const double value = strtod_l(copy.c_str(), &end, cLocale());
  // Any text left unread makes the whole text fail: "12abc" stops at 'a'. A NUL inside the text
  // also stops strtod early and fails the same way.
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  return value;
}

double PublicFunction::decimalNumberOrZero(std::string_view text) {
  // "abc" and "0" both give 0 here, so a caller cannot tell them apart.
  return decimalNumber(text).value_or(0.0);
}

std::optional<double> PublicFunction::coordinate(std::string_view text) {
  // This filter runs before parsing: "0x1p3" fails on 'x' and "nan" on 'n'. A text such as "-" or
  // "" passes the loop and is then refused by decimalNumber.
  for (char c : text) {
    const bool plain =
        (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
    if (!plain) return std::nullopt;  // blanks, "nan", "inf", "0x..."
  }
  auto value = decimalNumber(text);
  // Catches texts made of plain characters that still overflow, such as "1e999", which would
  // otherwise read as infinity.
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

}  // namespace corvane::widget
