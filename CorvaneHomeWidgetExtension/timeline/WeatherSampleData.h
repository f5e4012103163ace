#pragma once

#include <memory>
#include <string_view>

#include "CorvaneShared/WeatherRecord.h"
#include "platform/json/Value.h"

namespace corvane::widget {

// One recorded weather document, for previews: the service's answer for latitude 31.2,
// longitude 121.5 late on 1 September 2022 (UTC+8), with 24 hourly and 11 daily forecasts,
// the current conditions ("Fair", 24 °C / 76 °F) and products no widget reads. The chart
// widgets draw their forecasts from it in placeholders and snapshots. Parsed and read once, on
// first use (thread-safe).
class WeatherSampleData {
 public:
  static const json::Value& sampleWeatherJSON();
  // The document's weather record, shared by every entry that shows the sample.
  static const std::shared_ptr<const shared::WeatherRecord>& sampleWeather();
  // The document's text as it is built into the extension.
  static std::string_view sampleWeatherText();
};

}  // namespace corvane::widget
