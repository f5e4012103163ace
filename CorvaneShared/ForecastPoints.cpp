/*
 * Turns a weather record's hours and days into chart points and finds their common temperature
 * range. Both builders resolve the unit name once, skip entries whose local time does not parse,
 * and give each point a fresh random id. temperatureBounds then folds both lists into one low and
 * one high.
 */
#include "CorvaneShared/ForecastPoints.h"

#include <optional>

#include "CorvaneShared/ISODate.h"

namespace corvane::shared {

namespace {

// The unit system `unit` names, or none.
std::optional<UnitSystem> namedUnit(std::string_view unit) {
  // Any other name returns no system, and the builders then write temperatures of 0.
  if (unit == unitSystemName(UnitSystem::metric)) return UnitSystem::metric;
  if (unit == unitSystemName(UnitSystem::imperial)) return UnitSystem::imperial;
  return std::nullopt;
}

}  // namespace

std::vector<Forecast> hourlyForecasts(const WeatherRecord& record, std::string_view unit) {
  const auto system = namedUnit(unit);
  std::vector<Forecast> points;
  for (const HourForecast& hour : record.hours) {
    const auto date = parseISODate(hour.validLocal);
    if (!date) continue;
    const double temp = system ? hour.temp(*system) : 0;
    // Field order: id, temp, minTemp 0, maxTemp equal to temp, empty phrase, date.
    points.push_back({foundation::UUID::random(), temp, 0, temp, {}, *date});
  }
  return points;
}

std::vector<Forecast> dailyForecasts(const WeatherRecord& record, std::string_view unit) {
  const auto system = namedUnit(unit);
  std::vector<Forecast> points;
  for (const DayForecast& day : record.days) {
    const auto date = parseISODate(day.validLocal);
    if (!date) continue;
    const DayForecast::Range range = system ? day.in(*system) : DayForecast::Range{};
    const double low = range.minTemp;
    const double high = range.maxTemp;
    // Halves first: the same mid-point, and no overflow for the largest doubles.
    points.push_back({foundation::UUID::random(), low * 0.5 + high * 0.5, low, high, {}, *date});
  }
  return points;
}

TemperatureBounds temperatureBounds(const std::vector<Forecast>& hourly,
                                    const std::vector<Forecast>& daily) {
  // The 0 and 100 defaults survive only when both lists are empty.
  if (hourly.empty() && daily.empty()) return {};
  bool first = true;
  TemperatureBounds bounds;
  auto take = [&](double low, double high) {
    // `first` lets the first point set both ends whatever the defaults are: hours of 5 and 12 give
    // low 5 and high 12, not 0 and 100.
    if (first || low < bounds.low) bounds.low = low;
    if (first || high > bounds.high) bounds.high = high;
    first = false;
  };
  for (const Forecast& hour : hourly) take(hour.temp, hour.temp);
  // The days widen the range with their own ends, so a day's minimum can set the low even if its
  // temp lies inside it.
  for (const Forecast& day : daily) take(day.minTemp, day.maxTemp);
  return bounds;
}

}  // namespace corvane::shared
