// The main screen drawn at 3x, frame after frame, as the window's frame timer draws it: every
// frame after the first (which meets cold caches: fonts, pictures) must fit in 16.7 ms. The
// mean is the benchmark's time; `worst_ms` the slowest frame after the first, `first_ms` the
// first one.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "Corvane/main/MainScene.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainLoop.h"
#include "platform/location/LocationManager.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/render/FontMap.h"
#include "platform/render/ViewRenderer.h"
#include "platform/system/DeviceModel.h"

namespace {

using namespace corvane;
using Clock = std::chrono::steady_clock;

void mainScreenFrameAt3x(benchmark::State& state) {
  foundation::MainLoop::main().useVirtualClock();
  foundation::Bundle::setPreferredLocalizationForTesting("en-US");
  system::DeviceModel::setCurrentForTesting(system::Model::iPhone14);
  (void)render::installBundleFonts();
  app::MainUIViewController::Dependencies dependencies;
  dependencies.http = std::make_shared<net::HttpClient>(std::make_shared<net::FakeHttpTransport>());
  dependencies.locationManager = location::FakeLocationManager::create(
      location::LocationAuthorizationStatus::AuthorizedWhenInUse);
  auto screen = app::makeMainScene(std::move(dependencies));
  auto root = screen->view();
  constexpr double kScale = 3;
  render::ViewRenderer renderer(render::RenderOptions{kScale, std::nullopt});
  render::Surface surface(static_cast<int>(std::ceil(root->bounds().width() * kScale)),
                          static_cast<int>(std::ceil(root->bounds().height() * kScale)));
  const auto firstStart = Clock::now();
  renderer.renderInto(surface, *root);
  const double first = std::chrono::duration<double>(Clock::now() - firstStart).count();
  double worst = 0;
  double total = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    renderer.renderInto(surface, *root);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    worst = std::max(worst, seconds);
    total += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["first_ms"] = first * 1000;
  state.counters["worst_ms"] = worst * 1000;
  // The goal's figure (every frame after the first under 16.7 ms), on a line of its own.
  std::printf("frame_3x_worst_after_first_ms=%.1f mean_ms=%.2f first_ms=%.1f\n", worst * 1000,
              total / static_cast<double>(state.iterations()) * 1000, first * 1000);
  system::DeviceModel::setCurrentForTesting(std::nullopt);
}
BENCHMARK(mainScreenFrameAt3x)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
