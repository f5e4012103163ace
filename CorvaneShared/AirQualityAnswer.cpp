/*
 * Turns the two air-quality services' JSON answers into one AirQualityReading. It decides from the
 * first source's answer whether to ask the second. It also lowers the second source's index for
 * display. The readers index by key and position without checks, relying on missing members
 * reading as 0.
 */
#include "CorvaneShared/AirQualityAnswer.h"

#include "CorvaneShared/WeatherRecord.h"

namespace corvane::shared {

AirQualityReading readFirstAirQuality(const json::Value& document) {
  // Only the first item counts; any later items are ignored.
  const json::Value first = document["globalairquality"][0];
  const json::Value pollutants = first["pollutants"];
  // Amounts are taken by position, so a reordered list would swap pollutants.
  auto amount = [&](int position) { return pollutants[position]["pollutant_amount"]; };
  AirQualityReading reading;
  reading.source = readText(first["source"]);
  reading.index = first["air_quality_idx"].asInt64();
  reading.pm25 = amount(0).asInt64();
  reading.pm10 = amount(1).asInt64();
  reading.no2 = amount(2).asInt64();
  reading.so2 = amount(3).asInt64();
  reading.ozone = amount(4).asInt64();
  // CO alone is read as a double; the other amounts are whole numbers.
  reading.co = amount(5).asDouble();
  return reading;
}

AirQualityReading readSecondAirQuality(const json::Value& document) {
  const json::Value data = document["data"];
  const json::Value amounts = data["iaqi"];
  AirQualityReading reading;
  // No source text is read here, so source stays empty.
  reading.index = data["aqi"].asInt64();
  reading.pm25 = amounts["pm25"]["v"].asInt64();
  reading.pm10 = amounts["pm10"]["v"].asInt64();
  reading.no2 = amounts["no2"]["v"].asInt64();
  reading.so2 = amounts["so2"]["v"].asInt64();
  reading.ozone = amounts["o3"]["v"].asInt64();
  reading.co = amounts["co"]["v"].asDouble();
  return reading;
}

FirstSourceOutcome firstSourceOutcome(const AirQualityReading& reading) {
  // The order matters: a mock answer with index 0 still gets askSecondSource, so the spinner keeps
  // turning.
  if (reading.source == "mock") return FirstSourceOutcome::askSecondSource;
  if (reading.index == 0) return FirstSourceOutcome::askSecondAndStop;
  return FirstSourceOutcome::show;
}

// With aqi 42 and draw 5 the result is 37. With aqi 5 and draw 5, or aqi 3 and draw 5, the index
// is returned unchanged.
std::int64_t loweredSecondSourceIndex(std::int64_t aqi, int draw) {
  // Compared before subtracting: an index near the lowest int64 must not wrap.
  return aqi > draw ? aqi - draw : aqi;
}

}  // namespace corvane::shared
