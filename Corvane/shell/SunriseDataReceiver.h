#pragma once

#include <optional>

#include "platform/json/Value.h"

namespace corvane::app {

// What the sunrise screen takes from the screen that opens it: the daily forecast array of
// the last weather document (nothing before the first weather answer). The sunrise screen's
// controller implements it; the opener hands the data over after instantiating the scene and
// before presenting it. Main thread.
class SunriseDataReceiver {
 public:
  virtual ~SunriseDataReceiver() = default;
  virtual void setForecasts10days(std::optional<json::Value> forecasts) = 0;
};

}  // namespace corvane::app
