#pragma once

// Small weather and air-quality documents for the main screen's tests.

#include <string>

#include "platform/json/Value.h"

namespace corvane::app::test {

// The example answer: metric temp 23.5, range 18.4 to 27.5, feels like 26, rh 64.5, wind
// NNE 12.4, no rain, pop 20, UV 7, pressure tendency 2; 24 hours from `firstHour` (epoch
// seconds, one hour apart) and 11 days from Monday.
inline json::Value weatherDocument(double firstHour = 1'700'000'000.0, int days = 11) {
  using json::Value;
  Value metric = Value::object({{"temp", 23.5},
                                {"min_temp", 18.4},
                                {"max_temp", 27.5},
                                {"feels_like", 26},
                                {"wspd", 12.4},
                                {"precip_total", 0}});
  Value imperial = Value::object({{"temp", 74.3},
                                  {"min_temp", 65.1},
                                  {"max_temp", 81.5},
                                  {"feels_like", 78.8},
                                  {"wspd", 7},
                                  {"precip_total", 0.02}});
  Value observation = Value::object({{"wx_phrase", "Fair"},
                                     {"rh", 64.5},
                                     {"wdir_cardinal", "NNE"},
                                     {"uv_index", 7},
                                     {"pressure_tend", 2},
                                     {"metric", metric},
                                     {"imperial", imperial}});
  Value hours = Value::array();
  for (int i = 0; i < 24; ++i) {
    hours.append(Value::object({{"pop", i == 0 ? 20 : 5},
                                {"phrase_32char", "Cloudy"},
                                {"fcst_valid", static_cast<long long>(firstHour) + i * 3600},
                                {"fcst_valid_local", "2023-11-15T07:00:00+0800"},
                                {"metric", Value::object({{"temp", 20 + i * 0.5}})},
                                {"imperial", Value::object({{"temp", 68 + i}})}}));
  }
  static const char* kDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                "Friday", "Saturday", "Sunday"};
  Value daily = Value::array();
  for (int i = 0; i < days; ++i) {
    Value item =
        Value::object({{"dow", kDays[i % 7]},
                       {"fcst_valid_local", "2023-11-13T07:00:00+0800"},
                       {"metric", Value::object({{"min_temp", 10 + i}, {"max_temp", 20.5 + i}})},
                       {"imperial", Value::object({{"min_temp", 50 + i}, {"max_temp", 70 + i}})}});
    if (i > 0) item.set("day", Value::object({{"phrase_32char", "Rain"}}));
    daily.append(item);
  }
  return Value::object({{"conditionsshort", Value::object({{"observation", observation}})},
                        {"fcsthourly24short", Value::object({{"forecasts", hours}})},
                        {"fcstdaily10short", Value::object({{"forecasts", daily}})}});
}

// `document` with the observation's metric temperature set to `temp`.
inline json::Value withTemperature(json::Value document, double temp) {
  json::Value observation = document["conditionsshort"]["observation"];
  json::Value metric = observation["metric"];
  metric.set("temp", temp);
  observation.set("metric", metric);
  document.set("conditionsshort", json::Value::object({{"observation", observation}}));
  return document;
}

inline json::Value firstAirQualityDocument(long long index, const char* source = "service",
                                           int pollutantCount = 6) {
  using json::Value;
  const Value amounts[] = {12, 30, 8, 2, 41, 0.4};
  Value pollutants = Value::array();
  for (int i = 0; i < pollutantCount; ++i) {
    pollutants.append(Value::object({{"pollutant_amount", amounts[i]}}));
  }
  return Value::object(
      {{"globalairquality",
        Value::array({Value::object(
            {{"source", source}, {"air_quality_idx", index}, {"pollutants", pollutants}})})}});
}

inline json::Value secondAirQualityDocument(long long aqi) {
  using json::Value;
  auto v = [](Value value) { return Value::object({{"v", std::move(value)}}); };
  return Value::object({{"data", Value::object({{"aqi", aqi},
                                                {"iaqi", Value::object({{"pm25", v(20)},
                                                                        {"pm10", v(35)},
                                                                        {"no2", v(9)},
                                                                        {"so2", v(3)},
                                                                        {"o3", v(44)},
                                                                        {"co", v(2)}})}})}});
}

inline std::string text(const json::Value& value) {
  return value.renderCompact().value();
}

}  // namespace corvane::app::test
