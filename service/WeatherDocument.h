#pragma once

#include <nlohmann/json.hpp>

#include "service/DocumentOptions.h"
#include "service/LocalTime.h"
#include "service/SyntheticWeather.h"

namespace corvane::service {

// Builds the weather document: "conditionsshort" (the observation), "fcsthourly24short"
// (24 hours from the next full hour), "fcstdaily10short" (11 days from today) and
// "metadata", each with "metric" and "imperial" sub-objects where the clients read numbers.
// Local times carry the place's UTC offset ("2022-09-01T23:00:00+0800"). A pure function of
// the place, the instant and the options.
class WeatherDocument {
 public:
  static nlohmann::json build(const Place& place, double nowSeconds, const DocumentOptions& options,
                              const ZoneOffsetFunction& zoneOffset = approximateZoneOffset);
};

}  // namespace corvane::service
