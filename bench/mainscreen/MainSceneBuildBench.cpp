// Time to make the main screen with its views: the scene built from its file (read once and
// kept), for the phone and for the pad, with every outlet and action connected.

#include <benchmark/benchmark.h>

#include "Corvane/main/MainScene.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainLoop.h"
#include "platform/location/LocationManager.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/system/DeviceModel.h"

namespace {

using namespace corvane;

void makeMainScreen(benchmark::State& state) {
  foundation::MainLoop::main().useVirtualClock();
  foundation::Bundle::setPreferredLocalizationForTesting("en-US");
  system::DeviceModel::setCurrentForTesting(state.range(0) ? system::Model::iPad10
                                                           : system::Model::iPhone14);
  auto make = [] {
    app::MainUIViewController::Dependencies dependencies;
    dependencies.http =
        std::make_shared<net::HttpClient>(std::make_shared<net::FakeHttpTransport>());
    dependencies.locationManager = location::FakeLocationManager::create(
        location::LocationAuthorizationStatus::AuthorizedWhenInUse);
    return app::makeMainScene(std::move(dependencies));
  };
  make();  // the scene file and the pictures read
  for (auto _ : state) {
    auto screen = make();
    benchmark::DoNotOptimize(screen.get());
  }
  system::DeviceModel::setCurrentForTesting(std::nullopt);
}
BENCHMARK(makeMainScreen)->ArgName("pad")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
