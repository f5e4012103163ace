#pragma once

#include <nlohmann/json.hpp>

#include "service/DocumentOptions.h"
#include "service/LocalTime.h"
#include "service/SyntheticWeather.h"

namespace corvane::service {

// Builds the two air-quality documents: the first source's "globalairquality" (index,
// category, "source", six pollutants in the order PM2.5, PM10, NO2, SO2, ozone, CO) and the
// second source's "data" ("aqi" and the "iaqi" values pm25, pm10, no2, so2, o3, co). Both
// describe the same hour, so the two sources agree. Pure.
class AirQualityDocument {
 public:
  static nlohmann::json first(const Place& place, double nowSeconds, const DocumentOptions& options,
                              const ZoneOffsetFunction& zoneOffset = approximateZoneOffset);
  static nlohmann::json second(const Place& place, double nowSeconds,
                               const DocumentOptions& options,
                               const ZoneOffsetFunction& zoneOffset = approximateZoneOffset);

  // The US-style index (0..500) of a PM2.5 and a PM10 amount: the larger sub-index.
  static int index(double pm25, double pm10);
};

}  // namespace corvane::service
