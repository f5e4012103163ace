// Opening the add-city screen as a person does, some time after the app started: the screen
// presented from the list, which was shown and drawn before (built from its scene, the search
// and the map set up), its first frame drawn at the phone's size by the window's renderer (the
// map's first picture), and what the opening queued run. Every main-loop item is timed, as are
// the calls that stand for the window's event and frame items; the goal is every one under
// 16.7 ms (a frame at 60 Hz).
//
// The list loads the city screens' data on a worker when it opens; with argument 1 the
// benchmark waits for it (printing how long the data took), as a person who looked at the list
// first does; with 0 the list is given its time zones and loads nothing, so the add-city screen
// asks for the data itself: it is drawn at once and gets its land and its search when the data
// comes. The first opening in a process is the one a person
// waits for, so each run of the program opens the screen once (pick the argument with
// --benchmark_filter); run it several times for a spread. Printed: the number of items, the
// longest and the longest twelve.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "CityBenchSetup.h"
#include "Corvane/cities/CityScenes.h"
#include "platform/location/LocationManager.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/render/FontMap.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/Storyboard.h"

namespace {

using namespace corvane;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The quickest a person reaches the add-city screen after the first picture: a tap on the
// place's name, the list, a tap on the add key.
constexpr auto kPersonReachesAddCity = std::chrono::milliseconds(500);

void BM_OpenAddCity(benchmark::State& state) {
  // The data loaded by the first opening stays for the process.
  static bool opened = false;
  if (std::exchange(opened, true)) {
    state.SkipWithError("one opening a process: pick one with --benchmark_filter");
    return;
  }
  const bool prepared = state.range(0) != 0;
  bench::CityBenchDevice device(1);
  render::installBundleFonts();
  ui::Storyboard::resetForTesting();
  app::registerCityScenes();
  location::LocationManager::setFactory([] {
    return location::FakeLocationManager::create(
        location::LocationAuthorizationStatus::AuthorizedWhenInUse);
  });
  // The way a person comes: the list first (the fonts and the header's pictures in use, as
  // in the app), drawn once.
  auto root = std::make_shared<app::BaseUIViewController>();
  root->setStoryboardName(std::string(ui::Storyboard::kMainName));
  root->loadViewIfNeeded();
  app::CityListUIViewController::Dependencies list;
  list.http = std::make_shared<net::HttpClient>(std::make_shared<net::FakeHttpTransport>());
  if (!prepared) list.zoneAt = [](float, float) { return std::string("Asia/Tokyo"); };
  auto presenter = app::makeCityListScene(std::move(list));
  presenter->setStoryboardName(std::string(ui::Storyboard::kMainName));
  root->present(presenter, false);
  const auto listShown = Clock::now();
  foundation::MainLoop::main().runUntilIdle();
  if (prepared) {
    std::printf("city_data_ready_after_ms=%.0f (a person needs more than %lld)\n",
                millisecondsSince(listShown),
                static_cast<long long>(kPersonReachesAddCity.count()));
  }
  render::ViewRenderer renderer;
  render::Surface surface(390, 844);
  renderer.renderInto(surface, *presenter->view());
  for (auto _ : state) {
    bench::ItemTimes times;
    const auto start = Clock::now();
    auto add = presenter->presentScene<app::AddCityUIViewController>(
        app::AddCityUIViewController::kStoryboardIdentifier);
    times.add(millisecondsSince(start));
    // The window's renderer, which drew the list before.
    const auto drawn = Clock::now();
    renderer.renderInto(surface, *add->view());
    times.add(millisecondsSince(drawn));
    foundation::MainLoop::main().runUntilIdle();
    state.counters["longest_ms"] = times.longest();
    std::printf("open_add_city prepared=%d items=%zu longest_ms=%.1f items_ms=[%s]\n",
                prepared ? 1 : 0, times.items().size(), times.longest(),
                times.longestText().c_str());
    if (auto header = add->headerView.lock()) header->screenDidDisappear();
    presenter->dismiss(false);
    foundation::MainLoop::main().runUntilIdle();
  }
  if (auto header = presenter->headerView.lock()) header->screenDidDisappear();
  location::LocationManager::setFactory({});
}
// Argument: 1 with the city data loaded by the list, 0 without (the screen then asks for it).
BENCHMARK(BM_OpenAddCity)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
