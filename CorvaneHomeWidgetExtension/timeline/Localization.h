#pragma once

#include <string>
#include <string_view>

namespace corvane::widget {

// The localised names and descriptions of the lock-screen and chart widgets and the chart
// captions. Each is looked up once, on first use (thread-safe), and kept; a key the tables
// lack reads as the key itself. Static members only.
class Localization {
 public:
  // Lock-screen widget 1 to 10 ("Widget_LockScreen_DisplayName_<n>", ..._DisplayDescription_).
  static const std::string& lockScreenDisplayName(int widgetNumber);
  static const std::string& lockScreenDisplayDescription(int widgetNumber);

  // The hourly (1) and daily (2) charts, home and lock screen alike.
  static const std::string& chartsDisplayName1();
  static const std::string& chartsDisplayDescription1();
  static const std::string& chartsDisplayName2();
  static const std::string& chartsDisplayDescription2();

  static const std::string& forecastsHours();
  static const std::string& forecastsDays();
  static const std::string& forecastsTemperature();
  static const std::string& forecastsHoursLite();
  static const std::string& forecastsDaysLite();
  static const std::string& forecastsHoursDays();
  static const std::string& forecastsDaysHours();

  // The main bundle's translation of `key`, looked up now; the key itself when there is none.
  static std::string localizedString(std::string_view key);
};

}  // namespace corvane::widget
