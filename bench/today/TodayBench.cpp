// Two costs the user waits for:
//  - the Today widget's load until its cached weather is drawn: the controller made from its
//    scene, its cache (30 stored texts) loaded, viewDidLoad (the token request handed to a
//    scripted transport, fonts, layout, the app group's place, every label and picture
//    filled) and one render of the expanded view at the phone's scale;
//  - one place-options call of the widget-configuration handler over 100 saved cities (the
//    app-group text read and parsed, each city compared with those already listed).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "CorvaneHomeWidgetIntentHandler/IntentHandler.h"
#include "CorvaneShared/AppGroupKeys.h"
#include "CorvaneShared/ServiceSettings.h"
#include "CorvaneWidget/ExtensionBundle.h"
#include "CorvaneWidget/SettingUtility.h"
#include "CorvaneWidget/TodayScene.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/render/FontMap.h"
#include "platform/render/ViewRenderer.h"

namespace {

using namespace corvane;

struct Setup {
  std::filesystem::path deviceDir;

  Setup() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "corvane-bench-XXXXXX").string();
    deviceDir = ::mkdtemp(pattern.data());
    foundation::DeviceDirectory::setRoot(deviceDir);
    foundation::MainLoop::main().useVirtualClock();
    foundation::Console::setSink([](std::string_view) {});
    today::useExtensionBundle();
    foundation::Bundle::setPreferredLocalizationForTesting("en-US");
    (void)render::installBundleFonts();
    shared::ServiceSettings settings;
    settings.baseURL = "https://service.test";
    settings.apiSecret = std::string(64, 'a');
    shared::ServiceSettings::setCurrent(settings);

    auto suite = foundation::UserDefaults::suite(settings.appGroup);
    suite->set("latitude", "35.7");
    suite->set("longitude", "139.7");
    suite->set("location", "Tokyo");
    suite->set("temperatureUint", "metric");
    json::Value cities = json::Value::array();
    for (int i = 0; i < 100; ++i) {
      // Every tenth city repeats an earlier name, as a list with a city saved twice does.
      const int name = i % 10 == 9 ? i - 9 : i;
      cities.append(json::Value::object({{"location_city", "City " + std::to_string(name)},
                                         {"latitude", 10.0 + i},
                                         {"longitude", 100.0 + i}}));
    }
    suite->set(shared::AppGroupKeys::locationData.name(), cities.renderPretty().value());
    suite->synchronize();

    today::SettingUtility cache;
    const char* phrases[] = {"Sunny", "Rain", "Cloudy", "Snow", "Fair", "Partly Cloudy"};
    cache.temperatureNumber = "21";
    cache.humidity = "73 %";
    cache.rain = "20 % + 0.0";
    cache.temperatureRange = "17 ~ 24";
    cache.airAQI = "AQI~42  PM2.5~17";
    cache.wind = "NNE 21";
    cache.currentWeatherIcon = "031-cloudy-2";
    for (std::size_t i = 0; i < 6; ++i) {
      cache.dayForecastDate[i] = "Mon";
      cache.dayForecastTemp[i] = "18~25";
      cache.dayForecastIcon[i] = phrases[i];
    }
    cache.saveSettings();
  }
  ~Setup() {
    foundation::MainLoop::main().reset();
    std::error_code ec;
    std::filesystem::remove_all(deviceDir, ec);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_TodayLoadToFirstDrawnCache(benchmark::State& state) {
  setup();
  render::ViewRenderer renderer({.scale = 3, .time = std::nullopt});
  auto network = std::make_shared<net::FakeHttpTransport>();
  auto http = std::make_shared<net::HttpClient>(network);
  for (auto _ : state) {
    auto screen = today::makeTodayScene({http, [] { return 0u; }, {}});
    screen->loadViewIfNeeded();
    auto surface = renderer.render(*screen->view());
    benchmark::DoNotOptimize(surface);
  }
  // The token requests stay open: the loop is dropped, answers never come.
  foundation::MainLoop::main().reset();
}
BENCHMARK(BM_TodayLoadToFirstDrawnCache)->Unit(benchmark::kMillisecond);

void BM_PlaceOptionsOver100Cities(benchmark::State& state) {
  setup();
  auto handler = intents::IntentHandler::make();
  std::size_t count = 0;
  for (auto _ : state) {
    handler->providePlaceOptionsCollection(
        intents::DynamicConfigurationIntent(),
        [&](auto places, auto) { count = places ? places->allItems().size() : 0; });
  }
  state.counters["places"] = static_cast<double>(count);
}
BENCHMARK(BM_PlaceOptionsOver100Cities)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
