#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/json/Value.h"

namespace corvane::app {

// What the chart screen takes from the screen that opens it: the whole last weather document
// (nothing before the first weather answer) and the text of the location title (nothing when
// the title has none). The chart screen's controller implements it; the opener hands the data
// over after instantiating the scene and before presenting it. Main thread.
class ChartDataReceiver {
 public:
  virtual ~ChartDataReceiver() = default;
  virtual void setChartData(std::optional<json::Value> forecastsAllData,
                            std::optional<std::string> city) = 0;

  // The same data handed ahead, when a weather answer is shown: the chart screen, once
  // registered, may get its first frame ready with it (see setPreparation) before a person
  // opens the screen. Nothing happens while none is registered.
  using Preparation =
      std::function<void(const json::Value& forecastsAllData, const std::string& city)>;
  static void prepare(const json::Value& forecastsAllData, const std::string& city);
  static void setPreparation(Preparation preparation);
};

}  // namespace corvane::app
