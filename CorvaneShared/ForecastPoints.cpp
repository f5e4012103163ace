#include "CorvaneShared/ForecastPoints.h"

#include "CorvaneShared/ISODate.h"

namespace corvane::shared {

namespace {

json::Value forecastItems(const json::Value& document, std::string_view product) {
  return document[product]["forecasts"];
}

}  // namespace

std::vector<Forecast> hourlyForecasts(const json::Value& document, std::string_view unit) {
  std::vector<Forecast> points;
  for (const json::Value& item : forecastItems(document, "fcsthourly24short").asArray()) {
    const auto date = parseISODate(item["fcst_valid_local"].asText());
    if (!date) continue;
    const double temp = item[unit]["temp"].asDouble();
    points.push_back({foundation::UUID::random(), temp, 0, temp, {}, *date});
  }
  return points;
}

std::vector<Forecast> dailyForecasts(const json::Value& document, std::string_view unit) {
  std::vector<Forecast> points;
  for (const json::Value& item : forecastItems(document, "fcstdaily10short").asArray()) {
    const auto date = parseISODate(item["fcst_valid_local"].asText());
    if (!date) continue;
    const double low = item[unit]["min_temp"].asDouble();
    const double high = item[unit]["max_temp"].asDouble();
    // Halves first: the same mid-point, and no overflow for the largest doubles.
    points.push_back({foundation::UUID::random(), low * 0.5 + high * 0.5, low, high, {}, *date});
  }
  return points;
}

TemperatureBounds temperatureBounds(const std::vector<Forecast>& hourly,
                                    const std::vector<Forecast>& daily) {
  if (hourly.empty() && daily.empty()) return {};
  bool first = true;
  TemperatureBounds bounds;
  auto take = [&](double low, double high) {
    if (first || low < bounds.low) bounds.low = low;
    if (first || high > bounds.high) bounds.high = high;
    first = false;
  };
  for (const Forecast& hour : hourly) take(hour.temp, hour.temp);
  for (const Forecast& day : daily) take(day.minTemp, day.maxTemp);
  return bounds;
}

}  // namespace corvane::shared
