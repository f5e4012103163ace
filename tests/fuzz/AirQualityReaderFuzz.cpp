// A decrypted air-quality answer, read as either source, and the panel's texts and indicator.
#include "Corvane/main/AirQualityPresentation.h"
#include "Corvane/main/WeatherPresentation.h"
#include "tests/fuzz/FuzzSupport.h"

// Parses the fuzz bytes as JSON and reads the document as both air-quality sources, passing each
// reading through every presentation helper. Draws 1 through 5 cover each lowering of the second
// index, and each lowered index is also placed on the scale indicator. It returns 0, as libFuzzer
// requires.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane::app;
  const corvane::json::Value document = corvane::json::parse(corvane::fuzz::text(data, size));
  const AirQualityReading first = readFirstAirQuality(document);
  (void)firstSourceOutcome(first);
  (void)airQualityTitle(first.index);
  (void)pollutantText(first);
  const AirQualityReading second = readSecondAirQuality(document);
  for (int draw = 1; draw <= 5; ++draw) {
    const std::int64_t shown = loweredSecondSourceIndex(second.index, draw);
    (void)airQualityTitle(shown);
    (void)scaleIndicatorX(10, 600, kAirQualityScaleMaximum, static_cast<double>(shown), 20);
  }
  (void)pollutantText(second);
  return 0;
}
