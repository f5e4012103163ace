#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "CorvaneShared/WeatherRecord.h"
#include "platform/foundation/UUID.h"

namespace corvane::shared {

// One point of a temperature chart, made from one hour or one day of a weather record. Temperatures
// are in the unit system the points were read in ("metric": degrees Celsius, "imperial": degrees
// Fahrenheit), as the document gives them. Every point made gets a new random id, so two readings
// of one document give equal values under different ids. A value type.
struct Forecast {
  foundation::UUID id;
  double temp = 0;     // what the line passes through
  double minTemp = 0;  // lower end of a day's band; 0 for an hour
  double maxTemp = 0;  // upper end of the filled area
  std::string phrase;  // never filled
  double date = 0;     // the instant the forecast is for, seconds since the Unix epoch
};

// One point per hour of the record, in its order: temp and maxTemp the hour's temperature in
// the unit system `unit` names, minTemp 0. An hour whose local time is not a service date (read
// locale-free; the offset in the text decides the instant) is left out. A `unit` that names
// neither "metric" nor "imperial" reads every temperature as 0.
std::vector<Forecast> hourlyForecasts(const WeatherRecord& record, std::string_view unit);

// The same for the record's days, from today on: minTemp and maxTemp the day's range, temp
// their mid-point.
std::vector<Forecast> dailyForecasts(const WeatherRecord& record, std::string_view unit);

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
