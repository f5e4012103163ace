#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Corvane/screens/DetailUIViewController.h"
#include "Corvane/shell/SunriseDataReceiver.h"
#include "platform/ui/Label.h"
#include "platform/ui/SceneConnections.h"

namespace corvane::app {

// The views of its scene that the screen keeps, each named once (CORVANE_SCENE_OUTLETS).
#define CORVANE_SUNRISE_OUTLETS(X) \
  X(ui::Label, labelDate1)         \
  X(ui::Label, labelSunrise1)      \
  X(ui::Label, labelSunset1)       \
  X(ui::Label, labelMoonrise1)     \
  X(ui::Label, labelMoonset1)      \
  X(ui::Label, labelMoonPhase1)    \
  X(ui::View, viewCorner1)         \
  X(ui::Label, labelDate2)         \
  X(ui::Label, labelSunrise2)      \
  X(ui::Label, labelSunset2)       \
  X(ui::Label, labelMoonrise2)     \
  X(ui::Label, labelMoonset2)      \
  X(ui::Label, labelMoonPhase2)    \
  X(ui::View, viewCorner2)         \
  X(ui::Label, labelDate3)         \
  X(ui::Label, labelSunrise3)      \
  X(ui::Label, labelSunset3)       \
  X(ui::Label, labelMoonrise3)     \
  X(ui::Label, labelMoonset3)      \
  X(ui::Label, labelMoonPhase3)    \
  X(ui::View, viewCorner3)

// Sunrise, sunset, moonrise, moonset and moon phase of three days, from the days the main
// screen hands over before presenting it. The labels are filled once, when the view loads:
// set 1 from day 1 (tomorrow), set 2 from day 0 (today), set 3 from day 2; a day the list
// lacks shows "-" throughout. Dates and times are the forecast place's own clock times: shown in
// the offset written in the text, whatever the device's zone. The screen never asks the service for
// anything. Main thread.
class SunriseUIViewController : public DetailUIViewController, public SunriseDataReceiver {
 public:
  static constexpr std::string_view kStoryboardIdentifier = "SunriseUIViewController";
  // What a label shows when its value is missing, empty or not a date-time.
  static constexpr std::string_view kNoValue = "-";

  // The texts of one forecast item, in label order: date, sunrise, sunset, moonrise, moonset,
  // moon phase. The date reads "September 1, 2022" for the language code "en" and
  // "2022-09-01" for every other; times read "05:29 AM" in every language. Date-times are read
  // locale-free (Gregorian, POSIX) and written in their own offset (GMT when they carry none).
  using LabelTexts = std::array<std::string, 6>;
  static LabelTexts labelTexts(const shared::DayForecast& day, std::string_view languageCode);
  // One date-time text written with `pattern` in its own offset; "-" when it is empty or not
  // a date-time.
  static std::string formatLocalDateTime(std::string_view text, std::string_view pattern);

  CORVANE_SCENE_OUTLETS(CORVANE_SUNRISE_OUTLETS)

  void setForecasts10days(std::optional<std::vector<shared::DayForecast>> forecasts) override {
    forecasts10days_ = std::move(forecasts);
  }
  const std::optional<std::vector<shared::DayForecast>>& forecasts10days() const {
    return forecasts10days_;
  }

  void viewDidLoad() override;

  void setupUI();
  void showSunData();

 private:
  using LabelSet = std::array<std::weak_ptr<ui::Label>, 6>;
  std::array<LabelSet, 3> labelSets() const;
  static void fillLabelSet(const LabelSet& labels, const shared::DayForecast& day,
                           std::string_view languageCode);

  std::optional<std::vector<shared::DayForecast>> forecasts10days_;
};

}  // namespace corvane::app
