#pragma once

#include <optional>
#include <vector>

#include "CorvaneShared/WeatherRecord.h"

namespace corvane::app {

// What the sunrise screen takes from the screen that opens it: the days of the last weather
// answer, today first (nothing before the first weather answer). The sunrise screen's
// controller implements it; the opener hands the data over after instantiating the scene and
// before presenting it. Main thread.
class SunriseDataReceiver {
 public:
  virtual ~SunriseDataReceiver() = default;
  virtual void setForecasts10days(std::optional<std::vector<shared::DayForecast>> forecasts) = 0;
};

}  // namespace corvane::app
