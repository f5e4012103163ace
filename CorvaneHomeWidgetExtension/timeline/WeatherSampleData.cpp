/*
 * Serves the built-in sample weather document. The text is parsed once, and the record is read
 * once from that parse and then shared by every preview entry.
 */
#include "CorvaneHomeWidgetExtension/timeline/WeatherSampleData.h"

namespace corvane::widget {

namespace detail {
extern const std::string_view kSampleWeatherJSONText;
}

const json::Value& WeatherSampleData::sampleWeatherJSON() {
  static const json::Value document = json::parse(detail::kSampleWeatherJSONText);
  return document;
}

const std::shared_ptr<const shared::WeatherRecord>& WeatherSampleData::sampleWeather() {
  // The first call here also triggers the one-time parse in sampleWeatherJSON, since the record is
  // read from it.
  static const std::shared_ptr<const shared::WeatherRecord> record =
      std::make_shared<const shared::WeatherRecord>(shared::readWeatherRecord(sampleWeatherJSON()));
  return record;
}

std::string_view WeatherSampleData::sampleWeatherText() {
  // Returns the built-in text itself, which is never re-parsed.
  return detail::kSampleWeatherJSONText;
}

}  // namespace corvane::widget
