#pragma once

#include <cstdint>
#include <string>

#include "platform/json/Value.h"

namespace corvane::shared {

// The values of one air-quality document: the index and six pollutant amounts.
struct AirQualityReading {
  std::string source;  // first source only; "mock" marks data that is not shown
  std::int64_t index = 0;
  std::int64_t pm25 = 0;
  std::int64_t pm10 = 0;
  std::int64_t no2 = 0;
  std::int64_t so2 = 0;
  std::int64_t ozone = 0;
  double co = 0;
};

// The first source: "globalairquality" item 0; pollutants by position (PM2.5, PM10, NO2, SO2,
// ozone, CO). Missing positions read as 0. Members are read by the weather document's rules
// (WeatherRecord.h): numbers as texts too, the source cut as a text.
AirQualityReading readFirstAirQuality(const json::Value& document);
// The second source: "data" with "aqi" and "iaqi".<pollutant>."v". The sulphur-dioxide member
// is "so2", as the service names it.
AirQualityReading readSecondAirQuality(const json::Value& document);

// What the first source's answer leads to, tested in this order.
enum class FirstSourceOutcome {
  show,              // fill the panel
  askSecondSource,   // "mock" source: ask the second source, the spinner keeps turning
  askSecondAndStop,  // index 0: ask the second source and stop the spinner
};
FirstSourceOutcome firstSourceOutcome(const AirQualityReading& reading);

// The second source's index as shown: lowered by `draw` (1 to 5) when that stays above 0.
// Never wraps, whatever the index.
std::int64_t loweredSecondSourceIndex(std::int64_t aqi, int draw);

}  // namespace corvane::shared
