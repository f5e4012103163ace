// One weather refresh of the main screen inside the process: decryption of a service answer,
// parsing, the 158 outlets filled, the app-group snapshot and the saved-cities row written.
// The network is left out (the answer is at hand); so are the watch (not reachable) and the
// live activity (the system version is set below its gate). Prints the time per refresh and
// the share of it spent decrypting.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "Corvane/foundation/PublicFunction.h"
#include "Corvane/main/MainScene.h"
#include "Corvane/main/MainScreenEnvironment.h"
#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "platform/location/LocationManager.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/security/Base64.h"
#include "platform/security/RsaKeyPair.h"
#include "platform/security/RsaPublicKey.h"
#include "service/WeatherDocument.h"

namespace {

using namespace corvane;
using Clock = std::chrono::steady_clock;

struct Setup {
  std::filesystem::path deviceDir;
  std::shared_ptr<app::MainUIViewController> screen;
  std::string answer;
  double latitude = 35.7;
  double longitude = 139.7;

  Setup() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "corvane-bench-XXXXXX").string();
    deviceDir = ::mkdtemp(pattern.data());
    foundation::DeviceDirectory::setRoot(deviceDir);
    foundation::MainLoop::main().useVirtualClock();
    foundation::Console::setSink([](std::string_view) {});
    foundation::Bundle::setPreferredLocalizationForTesting("en-US");
    app::MainScreenEnvironment::setSystemVersion({16, 0});

    auto keys = security::generateRsaKeyPair(1024).value();
    shared::ServiceSettings settings;
    settings.baseURL = "https://service.test";
    settings.apiSecret = std::string(64, 'a');
    settings.privateKey = security::base64Encode(keys.privateKeyDer);
    shared::ServiceSettings::setCurrent(settings);

    const auto document =
        service::WeatherDocument::build(service::Place::fromDegrees(latitude, longitude),
                                        1'700'000'000.0, service::DocumentOptions{});
    auto key = security::RsaPublicKey::fromDer(keys.publicKeyDer).value();
    answer = security::base64Encode(security::encryptPkcs1Blocks(key, document.dump()).value());

    app::MainUIViewController::Dependencies dependencies;
    dependencies.http =
        std::make_shared<net::HttpClient>(std::make_shared<net::FakeHttpTransport>());
    dependencies.locationManager = location::FakeLocationManager::create(
        location::LocationAuthorizationStatus::AuthorizedWhenInUse);
    screen = app::makeMainScene(std::move(dependencies));
    screen->loadViewIfNeeded();
    screen->labelCurrentLocation.lock()->setText("Tokyo");
    screen->labelCurrentLocationSubtitle.lock()->setText("Japan");
    foundation::MainLoop::main().runUntilIdle();
  }
};

Setup& setup() {
  static Setup instance;
  return instance;
}

void refreshOnce(Setup& s) {
  s.screen->InitWeatherState(s.answer, {s.screen->weatherId(), s.latitude, s.longitude});
  foundation::MainLoop::main().runUntilIdle();  // the defaults' own saves
}

void BM_MainScreenRefresh(benchmark::State& state) {
  Setup& s = setup();
  refreshOnce(s);  // the first refresh inserts the row; the measured ones update it
  Clock::duration refreshTime{};
  for (auto _ : state) {
    const auto start = Clock::now();
    refreshOnce(s);
    refreshTime += Clock::now() - start;
  }
  const auto iterations = static_cast<double>(state.iterations());
  const auto decryptStart = Clock::now();
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    benchmark::DoNotOptimize(app::PublicFunction::decryptResponse(s.answer));
  }
  const auto decryptTime = Clock::now() - decryptStart;
  const double refreshMs =
      std::chrono::duration<double, std::milli>(refreshTime).count() / iterations;
  const double decryptMs =
      std::chrono::duration<double, std::milli>(decryptTime).count() / iterations;
  state.counters["refresh_ms"] = refreshMs;
  state.counters["decrypt_ms"] = decryptMs;
  state.counters["decrypt_share"] = decryptMs / refreshMs;
  state.counters["answer_bytes"] = static_cast<double>(s.answer.size());
}
BENCHMARK(BM_MainScreenRefresh)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
