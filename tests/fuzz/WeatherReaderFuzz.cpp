// A decrypted weather answer, read through the shared reader as every client reads it, and
// shown as the main screen shows it, in both unit systems.
#include "Corvane/main/WeatherPresentation.h"
#include "CorvaneShared/ServiceAnswer.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvane::fuzz::silenceConsole();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace corvane::app;
  PresentationTexts texts;
  for (std::size_t i = 0; i < texts.beaufortNames.size(); ++i)
    texts.beaufortNames[i] = "force " + std::to_string(i);
  texts.pressureCaption = "Pressure";
  const RefreshPlace place{31.23, 121.47, "Shanghai", "China"};
  for (UnitSystem unit : {UnitSystem::metric, UnitSystem::imperial}) {
    const auto weather =
        corvane::shared::ServiceAnswer::weather(corvane::fuzz::text(data, size), unit);
    if (!weather) continue;
    for (const char* language : {"en", "zhcn"}) {
      const WeatherPresentation shown = presentWeather(weather->record, unit, language, texts);
      (void)snapshotFor(shown, place);
      (void)cityValuesFor(shown, place, true, true);
      (void)contentStateFor(shown, place);
    }
  }
  return 0;
}
