// A weather answer as the home widget reads it into its record, in both unit systems, and the
// chart widgets' points of it.
#include "CorvaneHomeWidgetExtension/timeline/WeatherReading.h"
#include "CorvaneShared/ForecastPoints.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvane::fuzz::silenceConsole();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane::widget;
  const corvane::shared::WeatherRecord record =
      corvane::shared::readWeatherRecord(corvane::json::parse(corvane::fuzz::text(data, size)));
  for (const char* unit : {"metric", "imperial"}) {
    RefreshPlace place;
    place.latitude = 31.23;
    place.longitude = 121.47;
    place.location = "Shanghai";
    place.unit = unit;
    (void)readWeatherDocument(record, place);
    (void)corvane::shared::temperatureBounds(corvane::shared::hourlyForecasts(record, unit),
                                             corvane::shared::dailyForecasts(record, unit));
  }
  return 0;
}
