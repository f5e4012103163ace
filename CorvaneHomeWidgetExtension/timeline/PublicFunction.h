#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "CorvaneShared/AppGroupKeys.h"
#include "platform/json/Value.h"

namespace corvane::widget {

// The widget extension's small shared operations: the weather-phrase tables, the language
// code, the app-group JSON reader, response decryption, dates and numbers. Static members
// only; no member keeps state between calls. Any thread unless a member prints (main thread).
class PublicFunction {
 public:
  // ---- Weather phrases -----------------------------------------------------------------

  // The system symbol of a service phrase ("sun.max", "cloud.rain", ...): the exact phrase
  // rows first, then keywords in the lower-cased phrase, else "blank". Never empty.
  static std::string weatherSymbolName(std::string_view phrase);
  // The bundle weather image of a phrase ("031-sun", ...; "blank" when nothing matches).
  static std::string weatherIconName(std::string_view phrase);
  // The localised text of a phrase (its key when the tables have none); prints it as one
  // console line on every call.
  static std::string localizedWeatherPhrase(std::string_view phrase);
  // Under the Chinese language codes ("zhcn", "zhtw"), a text that holds a Chinese character
  // and has 3 or more user-perceived characters is cut to its last 2; any other text comes
  // back unchanged, so a phrase left in English is never cut.
  static std::string shortenChinesePhrase(std::string_view text);
  // True when the text holds a character of U+4E00...U+9FFF.
  static bool containsChinese(std::string_view text);

  // ---- Language, app group, decryption ---------------------------------------------------

  // "en", "zhcn", "zhtw" or "cn" from the first preferred localisation of the main bundle,
  // compared exactly; anything unlisted (Turkish too) is "en".
  static std::string currentLanguageCode();
  // The app-group text under `key` parsed as JSON; JSON null when the suite does not open,
  // the key is absent, the value is not text or the text is not JSON.
  static json::Value loadAppGroupJSON(shared::AppGroupJsonKey key);
  // The JSON text of an encrypted service answer, or "" on any failure; the key comes from
  // the service settings and is not read for an empty answer.
  static std::string decryptResponse(std::string_view text);

  // ---- Dates and numbers ---------------------------------------------------------------

  // Seconds since 1970 of "yyyy-MM-dd'T'HH:mm:ss" with the offset "+0800", "+08:00" or "Z",
  // read in the Gregorian calendar whatever the device's; nullopt for any other text (callers
  // skip what does not parse).
  static std::optional<double> parseISODate(std::string_view text);
  // printf("%.<decimals>f", value) in the C locale: 31.0 -> "31.0", -0.04 -> "-0.0".
  static std::string formatNumber(int decimals, double value);

  // A whole text read as a number the way the platform reads one: an optional sign, digits
  // with an optional point and exponent, also "inf", "nan" and hexadecimal forms; nothing may
  // come before or after (no blanks). nullopt otherwise.
  static std::optional<double> decimalNumber(std::string_view text);
  // The same, 0 for a text that does not read.
  static double decimalNumberOrZero(std::string_view text);
  // A coordinate stored as text: plain decimal digits only (sign, point, exponent), finite,
  // no blanks; "nan", "inf" and hexadecimal do not read. nullopt otherwise.
  static std::optional<double> coordinate(std::string_view text);
};

}  // namespace corvane::widget
