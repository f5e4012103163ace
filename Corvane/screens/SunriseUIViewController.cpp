/*
 * Formats the sunrise, sunset, moonrise, moonset and moon phase of three forecast days into three
 * sets of six labels. showSunData picks a day for each set, labelTexts turns that day into six
 * strings, and formatLocalDateTime parses each date-time after writtenOffset has chosen the zone
 * it is shown in. The static text functions touch no view, so they can run without a loaded scene.
 */
#include "Corvane/screens/SunriseUIViewController.h"

#include <cctype>

#include "Corvane/foundation/PublicFunction.h"
#include "platform/foundation/DateFormatter.h"

namespace corvane::app {

namespace {

// Empty text counts as not digits, so a missing hour or minute part fails the offset check.
bool isDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    // The cast to unsigned char keeps std::isdigit defined for bytes above 127.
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

// Worked cases: "2022-09-01T05:29:00+08:00" and "2022-09-01T05:29:00+0800" both give the zone
// "GMT+08:00", and a text ending in "Z" gives "GMT"; in every case except the one without an
// offset, the text is passed on unchanged.
WrittenOffset writtenOffset(std::string_view text) {
  if (!text.empty() && text.back() == 'Z') return {"GMT", std::string(text)};
  // "+hh:mm" or "+hhmm" after the seconds ("yyyy-MM-ddTHH:mm:ss" is 19 characters).
  constexpr std::size_t kDateTimeLength = 19;
  if (text.size() > kDateTimeLength) {
    std::string_view offset = text.substr(kDateTimeLength);
    if (offset[0] == '+' || offset[0] == '-') {
      std::string_view hours = offset.substr(1, 2);
      // With a colon the offset is six characters long and the minutes start at index 4; otherwise
      // the minutes are everything from index 3, so "+0800" yields "00".
      std::string_view minutes =
          offset.size() == 6 && offset[3] == ':' ? offset.substr(4) : offset.substr(3);
      // The size checks reject offsets such as "+8:00" or "+08:000", which fall through to GMT.
      if (isDigits(hours) && hours.size() == 2 && isDigits(minutes) && minutes.size() == 2) {
        return {"GMT" + std::string(1, offset[0]) + std::string(hours) + ":" + std::string(minutes),
                std::string(text)};
      }
    }
    // A text longer than 19 characters that has no usable offset is parsed unchanged and shown in
    // GMT.
    return {"GMT", std::string(text)};
  }
  // A bare "yyyy-MM-ddTHH:mm:ss" gets "Z" appended so the parser reads it as GMT, which matches
  // the zone returned.
  return {"GMT", std::string(text) + "Z"};
}

}  // namespace

std::string SunriseUIViewController::formatLocalDateTime(std::string_view text,
                                                         std::string_view pattern) {
  if (text.empty()) return std::string(kNoValue);
  const WrittenOffset offset = writtenOffset(text);
  const auto instant = PublicFunction::parseISODate(offset.text);
  if (!instant) return std::string(kNoValue);
  // The POSIX locale and the Gregorian calendar keep the output independent of the device's region
  // and calendar; the zone is the written offset, so times show the place's own clock.
  foundation::DateFormatter formatter(std::string(pattern), "en_US_POSIX", offset.zone);
  formatter.setCalendarIdentifier("gregorian");
  std::string shown = formatter.string(*instant);
  // Empty formatter output is also shown as "-".
  return shown.empty() ? std::string(kNoValue) : shown;
}

SunriseUIViewController::LabelTexts SunriseUIViewController::labelTexts(
    const shared::DayForecast& day, std::string_view languageCode) {
  const std::string_view datePattern =
      languageCode == "en" ? PublicFunction::dateFormatLong : PublicFunction::dateFormatDay;
  // Pointers avoid copying the strings; index 0 is the date and indexes 1 to 4 are the times, in
  // label order.
  const std::array<const std::string*, 5> dateTimes = {&day.validLocal, &day.sunrise, &day.sunset,
                                                       &day.moonrise, &day.moonset};
  LabelTexts texts;
  for (std::size_t i = 0; i < dateTimes.size(); ++i) {
    texts[i] =
        formatLocalDateTime(*dateTimes[i], i == 0 ? datePattern : PublicFunction::timeFormat12AmPm);
  }
  texts[5] = day.moonPhase.empty() ? std::string(kNoValue) : day.moonPhase;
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
  // A 12-point radius with clipping cuts the card's subviews at its rounded corners.
  for (const auto& weak : {viewCorner1, viewCorner2, viewCorner3}) {
    if (auto view = weak.lock()) {
      view->layer().cornerRadius = 12;
      view->setClipsToBounds(true);
    }
  }
}

void SunriseUIViewController::showSunData() {
  // Tomorrow in the first set, today in the middle one, the day after in the last. Before the
  // first weather answer there are no days: every label shows "-".
  static const shared::DayForecast kNoDay;
  auto day = [this](std::size_t index) -> const shared::DayForecast& {
    // A missing list or an index past its end falls back to kNoDay.
    return forecasts10days_ && index < forecasts10days_->size() ? (*forecasts10days_)[index]
                                                                : kNoDay;
  };
  const std::string language = PublicFunction::currentLanguageCode();
  const auto sets = labelSets();
  // Set 0 shows item 1, set 1 shows item 0 and set 2 shows item 2.
  constexpr std::array<int, 3> kItemOfSet = {1, 0, 2};
  for (std::size_t set = 0; set < sets.size(); ++set) {
    fillLabelSet(sets[set], day(kItemOfSet[set]), language);
  }
}

void SunriseUIViewController::fillLabelSet(const LabelSet& labels, const shared::DayForecast& day,
                                           std::string_view languageCode) {
  const LabelTexts texts = labelTexts(day, languageCode);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // Labels missing from the scene are skipped.
    if (auto label = labels[i].lock()) label->setText(texts[i]);
  }
}

}  // namespace corvane::app
