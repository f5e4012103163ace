#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::json {
class Value;
}

namespace corvane::app {

// The application's holder of small shared operations and constants: response decryption,
// the weather-phrase tables, the language code, date patterns, number text, device-model
// tests, the version check, defaults reads, hexadecimal conversions and the start-up steps.
//
// Static members only; nothing creates an instance. Called on the main thread unless a member
// says otherwise; no member keeps state between calls. Members are grouped by topic below;
// each group's definitions live in their own PublicFunction*.cpp.
class PublicFunction {
 public:
  // A byte list and a byte buffer, as the hexadecimal conversions name them.
  using ByteList = std::vector<std::uint8_t>;
  using ByteBuffer = std::vector<std::byte>;

  // ---- Response decryption -------------------------------------------------------------

  // The JSON text of an encrypted service answer, or "" on any failure. The answer is
  // strict Base64 of RSA PKCS #1 v1.5 blocks of the key's size, every block whole; the clear
  // bytes must be UTF-8. The key is the private key of the service settings, imported anew
  // on every call; an empty answer gives "" without touching it. Any thread.
  static std::string decryptResponse(std::string_view text);
  // The same with the key given as its Base64 text (characters outside the Base64 alphabet,
  // such as line breaks, are ignored).
  static std::string decryptResponse(std::string_view text, std::string_view privateKeyBase64);

  // ---- Weather phrases -----------------------------------------------------------------

  // The weather icon image of a service phrase ("031-sun", ...); "blank" when nothing
  // matches. Never empty.
  static std::string weatherIconName(std::string_view phrase);
  // The localised text of a phrase; prints it as one console line on every call.
  static std::string localizedWeatherPhrase(std::string_view phrase);
  // The localised short name of an English weekday ("Monday" ... "Sunday"); "" otherwise.
  static std::string weekdayShortName(std::string_view englishWeekday);

  // ---- Language ------------------------------------------------------------------------

  // "en", "zhcn", "zhtw", "cn" or "tr", from the first preferred localisation of the main
  // bundle by exact comparison; worked out anew on every call.
  static std::string currentLanguageCode();
  // The same for a given localisation identifier.
  static std::string languageCode(std::string_view localization);
  // True when the text holds a character of U+4E00...U+9FFF.
  static bool containsChinese(std::string_view text);

  // ---- Dates and numbers ---------------------------------------------------------------

  static constexpr std::string_view dateFormatDay = "yyyy-MM-dd";
  static constexpr std::string_view dateFormatLong = "MMMM d, yyyy";
  static constexpr std::string_view timeFormat24 = "HH:mm";
  static constexpr std::string_view timeFormat12AmPm = "hh:mm a";
  static constexpr std::string_view timeFormat12 = "hh:mm";
  static constexpr std::string_view isoDateFormat = "yyyy-MM-dd'T'HH:mm:ssZZZZZ";

  // Seconds since the epoch of "yyyy-MM-dd'T'HH:mm:ss" with the offset "+0800", "+08:00" or
  // "Z", read in the Gregorian calendar; nullopt for text of any other form.
  static std::optional<double> parseISODate(std::string_view text);
  // printf("%.<decimals>f", value) without any locale: "35.7", "-0.0".
  static std::string formatNumber(int decimals, double value);

  // ---- Device ------------------------------------------------------------------------

  // The current model (a simulator counts as the model it simulates) is one of the 14
  // phones with a notch the layout knows: iPhone X to the iPhone 13 family, not iPhone 11.
  static bool isNotchedPhone();
  // ... one of the 7 home-button phones: iPhone 6, 6s, 6 Plus, 7, 7 Plus, 8, 8 Plus.
  static bool isClassicPhone();

  // ---- Version and defaults ------------------------------------------------------------

  // True on the first call after an install or update: when the bundle's short version
  // differs from the standard defaults' "appVersion" (or none is stored), stores it there
  // and answers true; otherwise false, writing nothing.
  static bool isNewAppVersion();
  // The standard defaults' value for `key` when it is text; "" otherwise.
  static std::string userDefaultsString(std::string_view key);
  // Stores `value` as pretty-printed JSON text under `key` in the app-group defaults, then
  // synchronises. A value that cannot be rendered (a number that is not finite) removes the
  // key instead. Does nothing when the app group cannot be opened.
  static void saveAppGroupJSON(std::string_view key, const json::Value& value);

  // ---- Start-up --------------------------------------------------------------------------

  // Prints six console lines: the device name, the token, the current time zone, its offset
  // from GMT now in seconds, the same in whole hours (truncated), and the device's model,
  // system name, system version and model description joined by ",".
  static void logDeviceToken(std::string_view token);

  // ---- Hexadecimal ---------------------------------------------------------------------

  // Pairs of hex digits to bytes after an optional "0x" (lower-case x); an odd last digit is
  // a byte of its own ("abc" -> AB 0C). Any other character gives an empty list.
  static ByteList parseHexBytes(std::string_view text);
  static ByteBuffer dataFromHex(std::string_view text);
  static ByteList bytesFromHex(std::string_view text);
  static ByteList bytesFromData(const ByteBuffer& data);
  // Lower-case, two digits per byte, no separator.
  static std::string hexFromBytes(const ByteList& bytes);
  static std::string hexFromData(const ByteBuffer& data);
};

}  // namespace corvane::app
