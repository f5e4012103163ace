/*
 * Gives the widget's helpers their work, mostly by handing it to the shared layer and the widget's
 * global config. Only the font choice and number reading are decided here. The icon lookup pairs
 * the shared exact phrases with this file's keyword order. Both font helpers replace a label's
 * font with a named family, or with the system font when that family is unknown.
 */
#include "CorvaneWidget/PublicFunction.h"

#include <array>
#include <charconv>
#include <cmath>

#include "CorvaneShared/ChineseText.h"
#include "CorvaneShared/LanguageCode.h"
#include "CorvaneShared/ServiceSession.h"
#include "CorvaneShared/WeatherPhrases.h"
#include "CorvaneWidget/GlobalConfig.h"
#include "platform/ui/Label.h"

namespace corvane::today {
namespace {

using shared::KeywordRule;

// The widget keeps the shared exact rows but orders its keywords its own way: "showers"
// (not "shower") first, and rain and cloud before thunder.
constexpr auto kIconKeywords = std::to_array<KeywordRule>({
    {"showers", "031-rain-1"},
    {"rain", "031-rain-1"},
    {"cloud", "031-cloud"},
    {"thunder", "031-storm"},
    {"sun", "031-sun"},
    {"snow", "031-snowy"},
    {"wind", "031-cloudy-1"},
    {"sleat", "031-snowflake"},
    {"flurries", "031-snowy"},
    {"hazy", "031-cloud"},
    {"clear", "031-cloudy-1"},
});

}  // namespace

// Keywords are tried in array order, so "Cloudy with thunder" gets "031-cloud", not the storm
// picture.
std::string PublicFunction::weatherIconName(std::string_view phrase) {
  return std::string(
      shared::matchPhrase(phrase, shared::weatherIconPhrases(), kIconKeywords, "blank"));
}

std::string PublicFunction::currentLanguageCode() {
  return std::string(shared::languageCodeFor(shared::preferredLocalization()));
}

std::string PublicFunction::decryptResponse(std::string_view text) {
  return shared::ServiceSession::decrypt(text);
}

std::string PublicFunction::weekdayShortName(std::string_view englishWeekday) {
  const std::string_view key = shared::weekdayKey(englishWeekday);
  return key.empty() ? std::string() : GlobalConfig::localizedString(key);
}

void PublicFunction::applyLabelFont(ui::Label& label, std::string_view text, double size) {
  // Only this branch uses `size`; the other keeps the label's current point size. So a label set
  // to the Chinese font at 13 keeps 13 when it is later given Latin text.
  if (shared::containsChinese(text)) {
    label.setFont(ui::Font::namedOrSystem(GlobalConfig::cjkPixelFontName, size));
    return;
  }
  setLabelFamily(label, GlobalConfig::pixelFontName);
}

void PublicFunction::setLabelFamily(ui::Label& label, std::string_view family) {
  label.setFont(ui::Font::namedOrSystem(family, label.font().pointSize()));
}

std::optional<double> PublicFunction::decimalNumber(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  // from_chars reads the C locale's form whatever the process's locale, and takes no blanks.
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // A from_chars result of "inf" or "nan" fails isfinite. A rest such as "31.2 " leaves ptr short
  // of end, and from_chars itself rejects a leading "+".
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace corvane::today
