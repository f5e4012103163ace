/*
 * Turns a place and an instant into the two air-quality documents. Both builders go through
 * readingFor, which snaps the instant to the start of its hour, looks up the place's UTC offset
 * and synthetic pollution there, and derives the index by linear interpolation in the PM2.5 and
 * PM10 tables. Each builder returns an empty object when its product is omitted, and otherwise
 * rounds the amounts for printing.
 */
#include "service/AirQualityDocument.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "service/Decimals.h"

namespace corvane::service {

namespace {

using nlohmann::json;

struct Breakpoint {
  double low;
  double high;
  int indexLow;
  int indexHigh;
};

constexpr std::array<Breakpoint, 6> kPm25{{{0.0, 12.0, 0, 50},
                                           {12.1, 35.4, 51, 100},
                                           {35.5, 55.4, 101, 150},
                                           {55.5, 150.4, 151, 200},
                                           {150.5, 250.4, 201, 300},
                                           {250.5, 500.4, 301, 500}}};
constexpr std::array<Breakpoint, 6> kPm10{{{0, 54, 0, 50},
                                           {55, 154, 51, 100},
                                           {155, 254, 101, 150},
                                           {255, 354, 151, 200},
                                           {355, 424, 201, 300},
                                           {425, 604, 301, 500}}};

// Finds the first segment whose high is at or above the amount and interpolates inside it.
// Example: PM2.5 20.0 falls in 12.1–35.4, giving 49 / 23.3 × 7.9 + 51 ≈ 67.6, rounded to 68.
int subIndex(const std::array<Breakpoint, 6>& table, double amount) {
  for (const Breakpoint& b : table) {
    if (amount <= b.high) {
      // An amount in a gap between segments, or below zero, is raised to that segment's low, so it
      // takes the segment's lowest index.
      double lowered = std::max(amount, b.low);
      return static_cast<int>(std::lround(
          (b.indexHigh - b.indexLow) / (b.high - b.low) * (lowered - b.low) + b.indexLow));
    }
  }
  // Amounts above the last segment's high get the top of the scale.
  return 500;
}

// Bands are inclusive at their top: 50 is Good, 51 Moderate; anything above 300 is Hazardous.
const char* category(int index) {
  if (index <= 50) return "Good";
  if (index <= 100) return "Moderate";
  if (index <= 150) return "Unhealthy for Sensitive Groups";
  if (index <= 200) return "Unhealthy";
  if (index <= 300) return "Very Unhealthy";
  return "Hazardous";
}

struct Reading {
  Pollution pollution;
  int index = 0;
  std::int64_t hour = 0;  // start of the hour the reading stands for
  int offset = 0;         // the place's UTC offset at that hour
};

// Air-quality products are hourly: every request within an hour gets the same values.
Reading readingFor(const Place& place, double now, const DocumentOptions& options,
                   const ZoneOffsetFunction& zoneOffset) {
  Reading r;
  // Example: now 7199.5 floors to hour 1, so hour is 3600; every call within that hour reads the
  // same pollution.
  r.hour = static_cast<std::int64_t>(std::floor(now / 3600.0)) * 3600;
  r.offset = zoneOffset(place.latitude(), place.longitude(), static_cast<double>(r.hour));
  r.pollution = SyntheticWeather::pollutionAt(place, static_cast<double>(r.hour));
  // Unless the test option asks for 0, the index is at least 1, so even a very low reading reports
  // 1.
  r.index = options.airQualityIndexZero
                ? 0
                : std::max(1, AirQualityDocument::index(r.pollution.pm25, r.pollution.pm10));
  return r;
}

json pollutant(const char* name, const char* phrase, json amount, const char* unit) {
  return json{{"pollutant_name", name},
              {"pollutant_phrase", phrase},
              {"pollutant_amount", std::move(amount)},
              {"pollutant_unit", unit}};
}

}  // namespace

// Example: PM2.5 12.09 and PM10 54.9 are looked up as 12.0 and 54, both giving 50; the result is
// the larger of the two sub-indices.
int AirQualityDocument::index(double pm25, double pm10) {
  // Amounts are truncated to the breakpoints' precision before the lookup.
  return std::max(subIndex(kPm25, std::floor(pm25 * 10.0) / 10.0),
                  subIndex(kPm10, std::floor(pm10)));
}

json AirQualityDocument::first(const Place& place, double now, const DocumentOptions& options,
                               const ZoneOffsetFunction& zoneOffset) {
  json document = json::object();
  // An omitted product yields {} without computing a reading.
  if (!options.includes("globalairquality")) return document;
  Reading r = readingFor(place, now, options, zoneOffset);
  const Pollution& p = r.pollution;
  // Gas amounts print as whole numbers; CO alone keeps one decimal.
  json pollutants = json::array({
      pollutant("PM2.5", "Particulate matter less than 2.5 microns", std::lround(p.pm25), "µg/m³"),
      pollutant("PM10", "Particulate matter less than 10 microns", std::lround(p.pm10), "µg/m³"),
      pollutant("NO2", "Nitrogen dioxide", std::lround(p.no2), "µg/m³"),
      pollutant("SO2", "Sulfur dioxide", std::lround(p.so2), "µg/m³"),
      pollutant("O3", "Ozone", std::lround(p.ozone), "µg/m³"),
      pollutant("CO", "Carbon monoxide", oneDecimal(p.coMg), "mg/m³"),
  });
  document["globalairquality"] = json::array({json{
      {"latitude", place.latitude()},
      {"longitude", place.longitude()},
      {"valid_time_gmt", r.hour},
      {"valid_time_local", isoLocalTime(r.hour, r.offset)},
      {"air_quality_idx", r.index},
      {"air_quality_cat", category(r.index)},
      {"primary_pollutant", "PM2.5"},
      {"source", options.airQualitySource.value_or("Corvane synthetic air quality")},
      {"pollutants", std::move(pollutants)},
  }});
  return document;
}

json AirQualityDocument::second(const Place& place, double now, const DocumentOptions& options,
                                const ZoneOffsetFunction& zoneOffset) {
  json document = json::object();
  // Keyed on the "data" product; "status" is set only when that product is included.
  if (!options.includes("data")) return document;
  Reading r = readingFor(place, now, options, zoneOffset);
  const Pollution& p = r.pollution;
  std::string localText = isoLocalTime(r.hour, r.offset);
  document["status"] = "ok";
  document["data"] = json{
      {"aqi", r.index},
      {"idx", static_cast<std::int64_t>(place.seed() % 100000)},
      {"dominentpol", "pm25"},
      {"city", json{{"geo", json::array({place.latitude(), place.longitude()})},
                    {"name", "Synthetic station"}}},
      {"iaqi", json{{"pm25", json{{"v", std::lround(p.pm25)}}},
                    {"pm10", json{{"v", std::lround(p.pm10)}}},
                    {"no2", json{{"v", std::lround(p.no2)}}},
                    {"so2", json{{"v", std::lround(p.so2)}}},
                    {"o3", json{{"v", std::lround(p.ozone)}}},
                    {"co", json{{"v", oneDecimal(p.coMg)}}}}},
      {"time", json{{"s", localText.substr(0, 10) + " " + localText.substr(11, 8)},
                    {"tz", offsetWithColon(r.offset)},
                    {"v", r.hour}}},
  };
  return document;
}

}  // namespace corvane::service
