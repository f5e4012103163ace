#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>

#include "service/DocumentOptions.h"
#include "service/LocalTime.h"
#include "service/SyntheticWeather.h"

namespace corvane::service {

// The parts of a weather document that depend on the place and the local hour only.
struct WeatherForecasts {
  nlohmann::json hourly;  // the "forecasts" list of fcsthourly24short
  nlohmann::json daily;   // the "forecasts" list of fcstdaily10short
  double todayMinC = 0;
  double todayMaxC = 0;
};

// Builds the weather document: "conditionsshort" (the observation), "fcsthourly24short"
// (24 hours from the next full hour), "fcstdaily10short" (11 days from today) and
// "metadata", each with "metric" and "imperial" sub-objects where the clients read numbers.
// Local times carry the place's UTC offset ("2022-09-01T23:00:00+0800"). A pure function of
// the place, the instant and the options.
class WeatherDocument {
 public:
  static nlohmann::json build(const Place& place, double nowSeconds, const DocumentOptions& options,
                              const ZoneOffsetFunction& zoneOffset = approximateZoneOffset);

  // The two halves of build(): the forecasts, which stay the same for a whole local hour,
  // and the document made from them at `nowSeconds` (whose UTC offset is `offset`).
  static WeatherForecasts forecasts(const Place& place, double nowSeconds,
                                    const ZoneOffsetFunction& zoneOffset);
  static nlohmann::json assemble(const Place& place, double nowSeconds,
                                 const DocumentOptions& options, int offset,
                                 const WeatherForecasts& forecasts);
};

// The text of WeatherDocument::build(), with the forecasts' text kept per grid cell and
// local hour: making and writing them out is most of a document's cost. The observation and
// the metadata are made for each answer. Gives exactly the bytes of build(...).dump(). Holds
// at most `maxEntries` forecasts (about 16 KB of text each). Thread-safe.
class WeatherDocumentCache {
 public:
  explicit WeatherDocumentCache(std::size_t maxEntries = 2048);

  std::string text(const Place& place, double nowSeconds, const DocumentOptions& options,
                   const ZoneOffsetFunction& zoneOffset = approximateZoneOffset);
  std::size_t size() const;

 private:
  struct Key {
    int latitudeTenths;
    int longitudeTenths;
    std::int64_t localHour;
    int offset;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& key) const;
  };

  // The forecasts written out, each product's object ({"forecasts":[...]}), and today's range
  // for the observation.
  struct Rendered {
    std::string daily;
    std::string hourly;
    double todayMinC;
    double todayMaxC;
  };

  std::size_t maxEntries_;
  mutable std::mutex mutex_;
  std::unordered_map<Key, std::shared_ptr<const Rendered>, KeyHash> entries_;
};

}  // namespace corvane::service
