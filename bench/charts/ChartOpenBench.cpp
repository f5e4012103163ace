// Opening the chart screen as a person does, from the main screen drawn before at 3 pixels a
// point (its fonts and pictures in use): the scene instantiated and handed the served document
// and the title, loaded, presented, its first frame drawn by the same renderer, and what
// the opening queued run. Every main-loop item is timed, as is the first frame; the goal is
// every one under 16.7 ms (a frame at 60 Hz). The console line the screen prints goes to
// /dev/null, as a written line would. The app readies the chart a second after its first
// weather answer (ChartDataReceiver::prepare), as the benchmark does before the opening with
// argument 1 (0: not). The first opening in a process is the one a person waits for, so each
// run of the program opens the screen once; run it several times for a spread.
// Printed: the number of items, the first frame, the longest and the longest twelve.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "Corvane/main/MainScene.h"
#include "Corvane/screens/ChartUIViewController.h"
#include "Corvane/shell/ChartDataReceiver.h"
#include "bench/cities/CityBenchSetup.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "platform/location/LocationManager.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/render/FontMap.h"
#include "platform/render/ViewRenderer.h"
#include "platform/system/DeviceModel.h"
#include "platform/ui/Storyboard.h"
#include "service/WeatherDocument.h"

namespace {

using namespace corvane;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The calling thread's CPU time in milliseconds: what a busy machine changes less than the time.
double threadCpuMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000 + static_cast<double>(now.tv_nsec) / 1e6;
}

void BM_OpenChart(benchmark::State& state) {
  // What the first opening loads stays for the process.
  static bool opened = false;
  if (std::exchange(opened, true)) {
    state.SkipWithError("one opening a process: pick one with --benchmark_filter");
    return;
  }
  std::string pattern =
      (std::filesystem::temp_directory_path() / "corvane-chart-bench-XXXXXX").string();
  const std::filesystem::path deviceDir = ::mkdtemp(pattern.data());
  foundation::DeviceDirectory::setRoot(deviceDir);
  foundation::MainLoop::main().useVirtualClock();
  foundation::Bundle::setPreferredLocalizationForTesting("en-US");
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  foundation::Console::setSink(
      [null](std::string_view line) { (void)!::write(null, line.data(), line.size()); });
  const json::Value document =
      json::parse(service::WeatherDocument::build(service::Place::fromDegrees(35.7, 139.7),
                                                  1'700'000'000.0, service::DocumentOptions{})
                      .dump());
  system::DeviceModel::setCurrentForTesting(system::Model::iPhone14);
  (void)render::installBundleFonts();
  ui::Storyboard::resetForTesting();
  app::registerChartScene();
  // The screen it is opened from, drawn once as the window draws it.
  app::MainUIViewController::Dependencies dependencies;
  dependencies.http = std::make_shared<net::HttpClient>(std::make_shared<net::FakeHttpTransport>());
  dependencies.locationManager = location::FakeLocationManager::create(
      location::LocationAuthorizationStatus::AuthorizedWhenInUse);
  auto presenter = app::makeMainScene(std::move(dependencies));
  presenter->setStoryboardName(std::string(ui::Storyboard::kMainName));
  constexpr double kScale = 3;
  render::ViewRenderer renderer(render::RenderOptions{kScale, std::nullopt});
  const ui::Rect bounds = presenter->view()->bounds();
  render::Surface surface(static_cast<int>(std::ceil(bounds.width() * kScale)),
                          static_cast<int>(std::ceil(bounds.height() * kScale)));
  renderer.renderInto(surface, *presenter->view());
  foundation::MainLoop::main().runUntilIdle();
  const bool prepared = state.range(0) != 0;
  if (prepared) {
    // The readying is an item of its own, long before the opening: it must fit in a frame too.
    bench::ItemTimes readying;
    app::ChartDataReceiver::prepare(document, "Tokyo");
    foundation::MainLoop::main().advance(2.0);
    std::printf("readying_longest_item_ms=%.1f\n", readying.longest());
  }
  for (auto _ : state) {
    bench::ItemTimes times;
    const auto start = Clock::now();
    const double startCpu = threadCpuMilliseconds();
    auto chart = presenter->presentScene<app::ChartDataReceiver>(
        app::ChartUIViewController::kStoryboardIdentifier,
        [&document](app::ChartDataReceiver& screen) { screen.setChartData(document, "Tokyo"); });
    auto screen = std::dynamic_pointer_cast<app::BaseUIViewController>(chart);
    if (!screen) {
      state.SkipWithError("no chart scene");
      break;
    }
    times.add(millisecondsSince(start));
    const double openedCpu = threadCpuMilliseconds();
    const auto drawn = Clock::now();
    renderer.renderInto(surface, *screen->view());
    const double firstFrame = millisecondsSince(drawn);
    const double firstFrameCpu = threadCpuMilliseconds() - openedCpu;
    times.add(firstFrame);
    foundation::MainLoop::main().runUntilIdle();
    state.counters["first_frame_ms"] = firstFrame;
    state.counters["longest_ms"] = times.longest();
    std::printf(
        "open_chart prepared=%d items=%zu first_frame_ms=%.1f longest_ms=%.1f items_ms=[%s] "
        "cpu_ms: opening=%.1f first_frame=%.1f\n",
        prepared ? 1 : 0, times.items().size(), firstFrame, times.longest(),
        times.longestText().c_str(), openedCpu - startCpu, firstFrameCpu);
    screen->dismiss(false);
    foundation::MainLoop::main().runUntilIdle();
  }
  presenter.reset();
  foundation::MainLoop::main().runUntilIdle();
  system::DeviceModel::setCurrentForTesting(std::nullopt);
  std::filesystem::remove_all(deviceDir);
}
// Argument: 1 with the chart readied as the app readies it, 0 without.
BENCHMARK(BM_OpenChart)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
