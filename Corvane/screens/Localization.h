#pragma once

#include <string>

namespace corvane::app {

// The chart screen's localised captions: each the main bundle's translation of its key (the
// key itself when the tables have none), looked up once, on first use, and kept for the life
// of the process. Any thread.
class Localization {
 public:
  static const std::string& forecastsHours();        // "SwiftCharts_Forecasts_Hours"
  static const std::string& forecastsDays();         // "SwiftCharts_Forecasts_Days"
  static const std::string& forecastsTemperature();  // "SwiftCharts_Forecasts_Temperature"
};

}  // namespace corvane::app
