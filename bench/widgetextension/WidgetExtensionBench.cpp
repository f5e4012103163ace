// The widget extension's two costs per widget and refresh:
//  - one timeline refresh inside the process: the token, weather and air-quality answers
//    handed over by a scripted transport (the service's real documents, encrypted for the
//    test key), each decrypted, parsed and read into the record, ending in the timeline;
//  - one draw of a medium home widget (the watch face with the details column) at the
//    phone's scale, resolved, laid out and drawn anew as the host does for every entry.
// Prints the time of each, and the share of the refresh spent decrypting.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "CorvaneHomeWidgetExtension/timeline/ExtensionBundle.h"
#include "CorvaneHomeWidgetExtension/timeline/Provider.h"
#include "CorvaneHomeWidgetExtension/timeline/PublicFunction.h"
#include "CorvaneHomeWidgetExtension/views/HomeWidgets.h"
#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/render/WidgetRenderer.h"
#include "platform/security/Base64.h"
#include "platform/security/RsaKeyPair.h"
#include "platform/security/RsaPublicKey.h"
#include "service/AirQualityDocument.h"
#include "service/WeatherDocument.h"

namespace {

using namespace corvane;
using Clock = std::chrono::steady_clock;

// Shared state for both benchmarks: a temporary device directory, service settings holding this
// run's private key, the app group's place, and the weather and air-quality answers already
// encrypted as the service would send them.
struct Setup {
  std::filesystem::path deviceDir;
  std::string weatherAnswer;
  std::string airQualityAnswer;

  Setup() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "corvane-bench-XXXXXX").string();
    deviceDir = ::mkdtemp(pattern.data());
    foundation::DeviceDirectory::setRoot(deviceDir);
    foundation::MainLoop::main().useVirtualClock();
    foundation::Console::setSink([](std::string_view) {});
    widget::useExtensionBundle();
    foundation::Bundle::setPreferredLocalizationForTesting("en-US");

    // The private half goes into the settings for decryption in the widget; the public half
    // encrypts the answers below, so the answers decrypt only with this run's key.
    auto keys = security::generateRsaKeyPair(1024).value();
    shared::ServiceSettings settings;
    settings.baseURL = "https://service.test";
    settings.apiSecret = std::string(64, 'a');
    settings.privateKey = security::base64Encode(keys.privateKeyDer);
    shared::ServiceSettings::setCurrent(settings);
    auto suite = foundation::UserDefaults::suite(settings.appGroup);
    for (auto [key, value] :
         {std::pair{"latitude", "35.7"}, std::pair{"longitude", "139.7"},
          std::pair{"location", "Tokyo"}, std::pair{"temperatureUint", "metric"}}) {
      suite->set(key, value);
    }
    suite->synchronize();

    // Both documents are built for the same place and the same fixed time value, so their contents
    // do not depend on the clock.
    const auto place = service::Place::fromDegrees(35.7, 139.7);
    auto key = security::RsaPublicKey::fromDer(keys.publicKeyDer).value();
    // Encrypts with PKCS#1 blocks and then Base64-encodes; decryptResponse is given these strings
    // further down.
    auto encrypt = [&key](const std::string& clear) {
      return security::base64Encode(security::encryptPkcs1Blocks(key, clear).value());
    };
    weatherAnswer = encrypt(
        service::WeatherDocument::build(place, 1'700'000'000.0, service::DocumentOptions{}).dump());
    airQualityAnswer = encrypt(
        service::AirQualityDocument::first(place, 1'700'000'000.0, service::DocumentOptions{})
            .dump());
  }
  ~Setup() {
    std::error_code ec;
    std::filesystem::remove_all(deviceDir, ec);
  }
};

// A function-local static, so it is built on the first call from either benchmark and destroyed at
// exit, which removes the device directory.
Setup& setup() {
  static Setup instance;
  return instance;
}

void BM_TimelineRefresh(benchmark::State& state) {
  Setup& s = setup();
  auto transport = std::make_shared<net::FakeHttpTransport>();
  widget::Provider provider(std::make_shared<net::HttpClient>(transport));
  auto& loop = foundation::MainLoop::main();
  std::optional<widget::SimpleEntry> entry;
  // One whole refresh: the timeline request, then three scripted answers in the order token,
  // weather, air quality. After each one, the loop runs until idle so that the callbacks it queued
  // run before the next answer.
  auto refresh = [&] {
    widgets::requestTimeline<widget::SimpleEntry, widget::DynamicConfigurationIntent>(
        provider, {}, {}, [&](widgets::Timeline<widget::SimpleEntry> timeline) {
          // Each refresh overwrites the entry with the timeline's first entry.
          entry = std::move(timeline.entries.front());
        });
    transport->respondNext(200, R"({"access_token": "bench"})");
    loop.runUntilIdle();
    transport->respondNext(200, s.weatherAnswer);
    loop.runUntilIdle();
    transport->respondNext(200, s.airQualityAnswer);
    loop.runUntilIdle();
  };
  // A warm-up refresh outside the timed loop. It also fills `entry` before the loop dereferences
  // it.
  refresh();
  Clock::duration refreshTime{};
  // Refresh time is summed by hand so that the decrypt share can be worked out after the loop.
  for (auto _ : state) {
    const auto start = Clock::now();
    refresh();
    refreshTime += Clock::now() - start;
    benchmark::DoNotOptimize(entry->data.temperature);
  }
  const auto iterations = static_cast<double>(state.iterations());
  // Decryption is timed on its own after the loop: the same number of rounds as refreshes, each
  // decrypting both answers. For example, 0.5 ms of decryption per round against a 2 ms refresh
  // gives decrypt_share 0.25.
  const auto decryptStart = Clock::now();
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    benchmark::DoNotOptimize(widget::PublicFunction::decryptResponse(s.weatherAnswer));
    benchmark::DoNotOptimize(widget::PublicFunction::decryptResponse(s.airQualityAnswer));
  }
  const auto decryptTime = Clock::now() - decryptStart;
  const double refreshMs =
      std::chrono::duration<double, std::milli>(refreshTime).count() / iterations;
  const double decryptMs =
      std::chrono::duration<double, std::milli>(decryptTime).count() / iterations;
  state.counters["refresh_ms"] = refreshMs;
  state.counters["decrypt_ms"] = decryptMs;
  state.counters["decrypt_share"] = decryptMs / refreshMs;
  // The size of the Base64 text, which is what the transport hands over.
  state.counters["weather_answer_bytes"] = static_cast<double>(s.weatherAnswer.size());
}
BENCHMARK(BM_TimelineRefresh)->Unit(benchmark::kMillisecond);

void BM_MediumWidgetDraw(benchmark::State& state) {
  setup();
  widget::SimpleEntry entry;
  entry.data = widget::CorvaneWidgetData{"35.7",  "139.7",       "metric",  "Tokyo",  "24",
                                         "73 %",  "2 % + 0.0",   "24~31",   "NNE 21", "42",
                                         "Tokyo", "031-rainbow", "sun.min", "25",     "31.0",
                                         "24.0",  "Fair",        "3",       "2"};
  // The home widget's body is resolved once; each iteration only lays it out and draws it.
  const widgets::View view = widget::CorvaneWatchHomeWidget().body().content(entry);
  widgets::Environment environment =
      widgets::Environment::forFamily(widgets::WidgetFamily::systemMedium);
  environment.osVersion = {17, 0, 0};
  render::WidgetRenderer renderer(static_cast<double>(state.range(0)));
  // A draw outside the timed loop, so that font and picture loading are not counted.
  renderer.renderWidget(view, environment);  // fonts and pictures loaded
  for (auto _ : state) {
    render::Surface surface = renderer.renderWidget(view, environment);
    benchmark::DoNotOptimize(surface.handle());
  }
}
// The argument is the renderer's scale: 1 and 3.
BENCHMARK(BM_MediumWidgetDraw)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
