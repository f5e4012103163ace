#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/UUID.h"
#include "platform/json/Value.h"

namespace corvane::shared {

// One point of a temperature chart, made from one item of the weather document's hourly or
// daily forecast. Temperatures are in the unit system the points were read in ("metric":
// degrees Celsius, "imperial": degrees Fahrenheit), as the document gives them. Every point
// made gets a new random id, so two readings of one document give equal values under
// different ids. A value type.
struct Forecast {
  foundation::UUID id;
  double temp = 0;     // what the line passes through
  double minTemp = 0;  // lower end of a day's band; 0 for an hour
  double maxTemp = 0;  // upper end of the filled area
  std::string phrase;  // never filled
  double date = 0;     // the instant the forecast is for, seconds since the Unix epoch
};

// One point per item of "fcsthourly24short"."forecasts", in the document's order: temp and
// maxTemp the item's `unit` sub-object's "temp", minTemp 0. An item whose "fcst_valid_local"
// is not a service date (read locale-free; the offset in the text decides the instant) is
// left out. No array there gives no points. Temperatures follow the document reading rules
// (a number, or a text holding one; anything else 0), so a `unit` that names no sub-object
// reads every temperature as 0.
std::vector<Forecast> hourlyForecasts(const json::Value& document, std::string_view unit);

// The same for "fcstdaily10short"."forecasts", from its first item on: minTemp "min_temp",
// maxTemp "max_temp" and temp their mid-point. A null "max_temp" reads as 0.
std::vector<Forecast> dailyForecasts(const json::Value& document, std::string_view unit);

// The lowest and highest temperature over both lists: the hours' temps with the days'
// minTemps for the low, with the days' maxTemps for the high. With no points at all: 0 and
// 100.
struct TemperatureBounds {
  double low = 0;
  double high = 100;
  friend bool operator==(const TemperatureBounds&, const TemperatureBounds&) = default;
};
TemperatureBounds temperatureBounds(const std::vector<Forecast>& hourly,
                                    const std::vector<Forecast>& daily);

}  // namespace corvane::shared
