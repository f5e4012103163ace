#pragma once

// Small weather and air-quality documents for the main screen's tests.

#include <string>

#include "platform/json/Value.h"
#include "tests/support/WeatherAnswers.h"

namespace corvane::app::test {

// The example answer: metric temp 23.5, range 18.4 to 27.5, feels like 26, rh 64.5, wind
// NNE 12.4, no rain, pop 20, UV 7, pressure tendency 2; 24 hours from `firstHour` (epoch
// seconds, one hour apart) and 11 days from Monday.
inline json::Value weatherDocument(double firstHour = 1'700'000'000.0, int days = 11) {
  return testing::goodWeatherDocument(firstHour, days);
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
