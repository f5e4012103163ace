// The Today widget's handling of service answers: one input is handed, as the clear text of an
// answer, to the weather handler, the first air-quality handler and the second source's.
#include <cstdlib>

#include "CorvaneShared/ServiceSettings.h"
#include "CorvaneWidget/TodayViewController.h"
#include "platform/foundation/MainLoop.h"
#include "platform/net/FakeHttpTransport.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace corvane;

// Built through make(), as the notification centre would, but with no scene: the handlers read
// every number before they look for a label.
std::shared_ptr<today::TodayViewController> makeScreen() {
  today::TodayViewController::Dependencies dependencies;
  dependencies.http = std::make_shared<net::HttpClient>(std::make_shared<net::FakeHttpTransport>());
  static std::uint32_t draws = 0;
  dependencies.random = [] { return draws++; };
  // The answer is its own clear text, so that the input reaches the parser unchanged.
  dependencies.decrypt = [](std::string_view answer) { return std::string(answer); };
  return today::TodayViewController::make(std::move(dependencies));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::silenceConsole();
  ::setenv("CORVANE_DEVICE_DIR", fuzz::scratchFolder().c_str(), 1);
  foundation::MainLoop::main().useVirtualClock();
  shared::ServiceSettings settings;
  settings.baseURL = "https://service.test";
  settings.apiSecret = "fuzz";
  shared::ServiceSettings::setCurrent(settings);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string answer(fuzz::text(data, size));
  for (const char* unit : {"metric", "imperial"}) {
    auto screen = makeScreen();
    screen->settingUtility().temperatureUint = unit;
    screen->handleWeatherResponse(answer);
    screen->handleAirQualityResponse(answer, 31.2, 121.5);
    screen->handleAirQualityFallbackResponse(answer);
  }
  foundation::MainLoop::main().runUntilIdle();
  return 0;
}
