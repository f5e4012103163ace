/*
 * Builds every lock-screen, chart and caption text in a single pass on first request and hands out
 * references into that one table afterwards. The lock-screen name and description keys are formed
 * by appending the widget's number, 1 to 10. Lookups by number go through a checked index, so the
 * arrays and the check share one bound. Every text goes through the same main-bundle translation
 * as GlobalConfig.
 */
#include "CorvaneHomeWidgetExtension/timeline/Localization.h"

#include <array>

#include "CorvaneHomeWidgetExtension/timeline/GlobalConfig.h"
#include "platform/base/Check.h"

namespace corvane::widget {
namespace {

// Bounds both the key loop and the arrays; changing it changes how many numbered keys are read and
// which numbers pass the check.
constexpr int kLockScreenWidgets = 10;

struct Texts {
  std::array<std::string, kLockScreenWidgets> lockScreenNames;
  std::array<std::string, kLockScreenWidgets> lockScreenDescriptions;
  std::string chartsName1, chartsDescription1, chartsName2, chartsDescription2;
  std::string hours, days, temperature, hoursLite, daysLite, hoursDays, daysHours;
};

const Texts& texts() {
  // A static initialised by a lambda is built only once, even with concurrent first callers, so
  // every getter returns a reference that stays valid for the process's life.
  static const Texts made = [] {
    Texts t;
    for (int n = 1; n <= kLockScreenWidgets; ++n) {
      const std::string number = std::to_string(n);
      // Widget 3, for example, reads key "Widget_LockScreen_DisplayName_3" into slot 2.
      t.lockScreenNames[n - 1] =
          Localization::localizedString("Widget_LockScreen_DisplayName_" + number);
      t.lockScreenDescriptions[n - 1] =
          Localization::localizedString("Widget_LockScreen_DisplayDescription_" + number);
    }
    t.chartsName1 = Localization::localizedString("Widget_LockScreen_SwiftCharts_DisplayName_1");
    t.chartsDescription1 =
        Localization::localizedString("Widget_LockScreen_SwiftCharts_DisplayDescription_1");
    t.chartsName2 = Localization::localizedString("Widget_LockScreen_SwiftCharts_DisplayName_2");
    t.chartsDescription2 =
        Localization::localizedString("Widget_LockScreen_SwiftCharts_DisplayDescription_2");
    t.hours = Localization::localizedString("SwiftCharts_Forecasts_Hours");
    t.days = Localization::localizedString("SwiftCharts_Forecasts_Days");
    t.temperature = Localization::localizedString("SwiftCharts_Forecasts_Temperature");
    t.hoursLite = Localization::localizedString("SwiftCharts_Forecasts_Hours_Lite");
    t.daysLite = Localization::localizedString("SwiftCharts_Forecasts_Days_Lite");
    t.hoursDays = Localization::localizedString("SwiftCharts_Forecasts_Hours_Days");
    t.daysHours = Localization::localizedString("SwiftCharts_Forecasts_Days_Hours");
    return t;
  }();
  return made;
}

std::size_t lockScreenIndex(int widgetNumber) {
  // A number outside 1 to 10 fails the check instead of being used as an array index.
  CORVANE_CHECK(widgetNumber >= 1 && widgetNumber <= kLockScreenWidgets,
                "lock-screen widgets are numbered 1 to 10");
  return static_cast<std::size_t>(widgetNumber - 1);
}

}  // namespace

const std::string& Localization::lockScreenDisplayName(int widgetNumber) {
  return texts().lockScreenNames[lockScreenIndex(widgetNumber)];
}

const std::string& Localization::lockScreenDisplayDescription(int widgetNumber) {
  return texts().lockScreenDescriptions[lockScreenIndex(widgetNumber)];
}

const std::string& Localization::chartsDisplayName1() {
  return texts().chartsName1;
}
const std::string& Localization::chartsDisplayDescription1() {
  return texts().chartsDescription1;
}
const std::string& Localization::chartsDisplayName2() {
  return texts().chartsName2;
}
const std::string& Localization::chartsDisplayDescription2() {
  return texts().chartsDescription2;
}
const std::string& Localization::forecastsHours() {
  return texts().hours;
}
const std::string& Localization::forecastsDays() {
  return texts().days;
}
const std::string& Localization::forecastsTemperature() {
  return texts().temperature;
}
const std::string& Localization::forecastsHoursLite() {
  return texts().hoursLite;
}
const std::string& Localization::forecastsDaysLite() {
  return texts().daysLite;
}
const std::string& Localization::forecastsHoursDays() {
  return texts().hoursDays;
}
const std::string& Localization::forecastsDaysHours() {
  return texts().daysHours;
}

// Forwards to GlobalConfig so both classes read the same main bundle; unlike the getters above, it
// looks the key up on each call.
std::string Localization::localizedString(std::string_view key) {
  return GlobalConfig::localizedString(key);
}

}  // namespace corvane::widget
