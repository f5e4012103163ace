#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneShared/AppGroupKeys.h"
#include "platform/base/Result.h"

namespace corvane::json {
class Value;
}

namespace corvane::ui {
class Button;
class Image;
class Label;
class View;
}  // namespace corvane::ui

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
  static void saveAppGroupJSON(shared::AppGroupJsonKey key, const json::Value& value);
  // The same for a value rendered already; nullopt (a value that did not render) removes the
  // key.
  static void saveAppGroupJSONText(shared::AppGroupJsonKey key, std::optional<std::string> text);
  // The same for a text rendered in pieces (the pieces joined), one a row of a long list, so a
  // save writes about the rows that changed (UserDefaults::setPieces).
  static void saveAppGroupJSONPieces(shared::AppGroupJsonKey key,
                                     const std::vector<std::string_view>& pieces);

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

  // ---- Views and start-up services (PublicFunctionViews.cpp) ----------------------------

  // The label's font becomes the pixel font at the label's current point size.
  static void setLabelPixelFont(ui::Label& label);
  // For text holding Chinese: the system font of `size`, then the Chinese pixel font at that
  // size. For any other text: the pixel font at the label's current size (`size` unused).
  // The label's text is not changed.
  static void applyLabelFont(ui::Label& label, std::string_view text, double size);
  // The Chinese or the Latin pixel font by the text, at the label's current size.
  static void applyFontForText(ui::Label& label, std::string_view text);
  // The button's title label gets the pixel font at its current size.
  static void setButtonPixelFont(ui::Button& button);
  // Ten turns of the view's layer in 6 seconds, under the key "rotationAnimation" (adding it
  // again replaces the running one).
  static void startRotation(ui::View& view);
  // The middle of the image cut to a circle whose diameter is the shorter side; the input
  // itself when no picture can be made.
  static std::shared_ptr<const ui::Image> circleImage(
      const std::shared_ptr<const ui::Image>& image);
  // Activates the shared audio session, then sets its category to playback; failures of
  // either step are ignored and the second runs anyway.
  static void activateAudioSession();
  // The notification-permission answer (any thread): when granted, registers for remote
  // notifications on the main loop; the error is not looked at.
  static void handleNotificationAuthorization(bool granted,
                                              const std::optional<foundation::Error>& error);
  // Whether the text is a URL as a URL parser takes it: non-empty, only the characters URLs
  // are made of, every "%" starting an escape of two hex digits.
  static bool isValidURL(std::string_view text);
  // Asks the system to open the URL; text that is not a valid URL does nothing.
  static void openURL(std::string_view url);
  static void openReviewPage();
  // openReviewPage on a later turn of the main loop.
  static void rateApp();
};

}  // namespace corvane::app
