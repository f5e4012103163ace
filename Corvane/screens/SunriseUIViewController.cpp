#include "Corvane/screens/SunriseUIViewController.h"

#include <cctype>

#include "Corvane/foundation/PublicFunction.h"
#include "platform/foundation/DateFormatter.h"

namespace corvane::app {

namespace {

constexpr std::array<std::string_view, 5> kDateTimeKeys = {"fcst_valid_local", "sunrise", "sunset",
                                                           "moonrise", "moonset"};
constexpr std::string_view kMoonPhaseKey = "moon_phase";

bool isDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The zone of the offset written at the end of a service date-time ("+0800", "+08:00", "Z"),
// as ICU names a fixed offset ("GMT+08:00"), and the text to parse: a text without an offset
// is read as GMT.
struct WrittenOffset {
  std::string zone;
  std::string text;
};

WrittenOffset writtenOffset(std::string_view text) {
  if (!text.empty() && text.back() == 'Z') return {"GMT", std::string(text)};
  // "+hh:mm" or "+hhmm" after the seconds ("yyyy-MM-ddTHH:mm:ss" is 19 characters).
  constexpr std::size_t kDateTimeLength = 19;
  if (text.size() > kDateTimeLength) {
    std::string_view offset = text.substr(kDateTimeLength);
    if (offset[0] == '+' || offset[0] == '-') {
      std::string_view hours = offset.substr(1, 2);
      std::string_view minutes =
          offset.size() == 6 && offset[3] == ':' ? offset.substr(4) : offset.substr(3);
      if (isDigits(hours) && hours.size() == 2 && isDigits(minutes) && minutes.size() == 2) {
        return {"GMT" + std::string(1, offset[0]) + std::string(hours) + ":" + std::string(minutes),
                std::string(text)};
      }
    }
    return {"GMT", std::string(text)};
  }
  return {"GMT", std::string(text) + "Z"};
}

}  // namespace

std::string SunriseUIViewController::formatLocalDateTime(std::string_view text,
                                                         std::string_view pattern) {
  if (text.empty()) return std::string(kNoValue);
  const WrittenOffset offset = writtenOffset(text);
  const auto instant = PublicFunction::parseISODate(offset.text);
  if (!instant) return std::string(kNoValue);
  foundation::DateFormatter formatter(std::string(pattern), "en_US_POSIX", offset.zone);
  formatter.setCalendarIdentifier("gregorian");
  std::string shown = formatter.string(*instant);
  return shown.empty() ? std::string(kNoValue) : shown;
}

SunriseUIViewController::LabelTexts SunriseUIViewController::labelTexts(
    const json::Value& item, std::string_view languageCode) {
  const std::string_view datePattern =
      languageCode == "en" ? PublicFunction::dateFormatLong : PublicFunction::dateFormatDay;
  LabelTexts texts;
  for (std::size_t i = 0; i < kDateTimeKeys.size(); ++i) {
    texts[i] = formatLocalDateTime(item[kDateTimeKeys[i]].asText(),
                                   i == 0 ? datePattern : PublicFunction::timeFormat12AmPm);
  }
  const std::string phase = item[kMoonPhaseKey].asText();
  texts[5] = phase.empty() ? std::string(kNoValue) : phase;
  return texts;
}

void SunriseUIViewController::viewDidLoad() {
  DetailUIViewController::viewDidLoad();
  setupUI();
  fitButtonImages({btnBack});
  showSunData();
}

std::array<SunriseUIViewController::LabelSet, 3> SunriseUIViewController::labelSets() const {
  return {
      {{labelDate1, labelSunrise1, labelSunset1, labelMoonrise1, labelMoonset1, labelMoonPhase1},
       {labelDate2, labelSunrise2, labelSunset2, labelMoonrise2, labelMoonset2, labelMoonPhase2},
       {labelDate3, labelSunrise3, labelSunset3, labelMoonrise3, labelMoonset3, labelMoonPhase3}}};
}

void SunriseUIViewController::setupUI() {
  for (const auto& set : labelSets()) {
    for (const auto& weak : set) {
      if (auto label = weak.lock()) PublicFunction::setLabelPixelFont(*label);
    }
  }
  for (const auto& weak : {viewCorner1, viewCorner2, viewCorner3}) {
    if (auto view = weak.lock()) {
      view->layer().cornerRadius = 12;
      view->setClipsToBounds(true);
    }
  }
}

void SunriseUIViewController::showSunData() {
  // Tomorrow in the first set, today in the middle one, the day after in the last. Before the
  // first weather answer there is no array: every label shows "-".
  const json::Value forecasts = forecasts10days_.value_or(json::Value());
  const std::string language = PublicFunction::currentLanguageCode();
  const auto sets = labelSets();
  constexpr std::array<int, 3> kItemOfSet = {1, 0, 2};
  for (std::size_t set = 0; set < sets.size(); ++set) {
    fillLabelSet(sets[set], forecasts[kItemOfSet[set]], language);
  }
}

void SunriseUIViewController::fillLabelSet(const LabelSet& labels, const json::Value& item,
                                           std::string_view languageCode) {
  const LabelTexts texts = labelTexts(item, languageCode);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (auto label = labels[i].lock()) label->setText(texts[i]);
  }
}

}  // namespace corvane::app
