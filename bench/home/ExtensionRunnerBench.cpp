// The widget extension in its own process, as corvane-home runs it, against a local weather
// service, on a device folder as the real programs leave it: the app has refreshed once with
// the argument's number of saved cities (1 or 4,000), so the app group holds its snapshot and its
// saved-places list. After the placeholders, each round asks every home widget (each kind in
// small and medium, repeated up to twelve placed widgets, a full home screen) for a timeline and
// draws its first entry at the argument's scale; every widget is configured with the list's
// last saved city, so that they share one refresh whatever the list's length. Prints the time
// per round, the runner's CPU time, its peak resident memory (VmHWM) and its peak private dirty
// memory (the pages it alone has written, which a phone counts against an extension's 30 MB
// budget; sampled from /proc/PID/smaps_rollup every few milliseconds from the runner's first
// answer to the end, since the kernel keeps no peak of it), with what its pages were at that
// peak and at the end.
//
// Goal: twelve widgets at 3 pixels a point under 8 MB of private dirty memory at the peak, with
// 4,000 saved cities as with 1, and the runner's CPU time at 4,000 cities within 1.2x of 1.
//
// The extension is looked for where corvane-home looks ($CORVANE_EXTENSIONS_DIR, else
// Extensions/ next to this program).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <thread>

#include "CorvaneShared/DynamicConfigurationIntent.h"
#include "bench/common/ProcessMemory.h"
#include "bench/common/SeededDevice.h"
#include "bench/home/RunnerProcess.h"
#include "platform/extensions/WidgetExtensionClient.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/service/ServiceProcess.h"

namespace {

using namespace corvane;
using widgets::WidgetFamily;

using bench::megabytes;
using bench::Pages;
using bench::peakResidentKilobytes;
using bench::readPages;

// Hands on the runner's answers until `done` says the round is over.
template <class Done>
bool settle(extensions::ExtensionProcess& process, Done done) {
  for (int turn = 0; turn < 100 && !done(); ++turn) {
    if (!process.waitUntilAnswered(30)) return false;
    foundation::MainLoop::main().runUntilIdle();
  }
  return done();
}

void BM_ServeAllPlacedWidgets(benchmark::State& state) {
  const std::filesystem::path deviceDir = bench::freshDeviceDirectory();
  service::testing::ServiceProcess service(deviceDir);
  if (service.port() == 0) {
    state.SkipWithError("corvane-service did not start");
    return;
  }
  const int cities = static_cast<int>(state.range(1));
  if (!bench::seedDevice(deviceDir, cities)) {
    state.SkipWithError("the device folder could not be seeded");
    return;
  }

  auto process = bench::startWidgetExtension();
  if (!process) {
    state.SkipWithError("no widget extension built");
    return;
  }
  extensions::WidgetExtensionClient client(process);

  std::vector<std::pair<std::string, WidgetFamily>> placed;
  bool described = false;
  client.describe(std::nullopt, [&](auto bundle) {
    described = true;
    if (!bundle) return;
    for (const auto& widget : bundle->widgets) {
      for (auto family : widget.supportedFamilies) {
        if (family == WidgetFamily::systemSmall || family == WidgetFamily::systemMedium) {
          placed.emplace_back(widget.kind, family);
        }
      }
    }
  });
  if (!settle(*process, [&] { return described; }) || placed.empty()) {
    state.SkipWithError("the extension offers no home widget");
    return;
  }
  // The runner is started by the first request: from its first answer on.
  bench::PeakSampler sampler(process->pid());
  // A home screen of twelve: the kinds again, as a person places the same kind twice.
  constexpr std::size_t kPlaced = 12;
  for (std::size_t i = 0; placed.size() < kPlaced; ++i) {
    auto again = placed[i];
    placed.push_back(std::move(again));
  }
  const double scale = static_cast<double>(state.range(0));
  // Every widget shows the list's last city: one place, so that 1 and 4,000 cities ask the
  // service alike (widgets of one place share a refresh), and the place is found at the end.
  shared::DynamicConfigurationIntent intent;
  const std::string name = bench::benchCityName(cities - 1);
  intent.setPlace(std::make_shared<shared::Place>(name, name));
  const std::vector<std::string> configurations(
      placed.size(), shared::DynamicConfigurationIntent::archive(intent));

  // As the host starts: the placeholder of each widget first.
  std::size_t placeholders = 0;
  for (const auto& [kind, family] : placed) {
    extensions::WidgetAppearance appearance;
    appearance.family = family;
    appearance.scale = scale;
    client.placeholder(kind, appearance, [&](auto) { ++placeholders; });
  }
  if (!settle(*process, [&] { return placeholders == placed.size(); })) {
    state.SkipWithError("the runner drew no placeholders");
    return;
  }

  for (auto _ : state) {
    std::size_t drawn = 0;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const auto& [kind, family] = placed[i];
      const std::string id = std::to_string(i + 1);
      client.timeline(id, kind, family, configurations[i], [&, id, family = family](auto timeline) {
        if (!timeline || timeline->entryDates.empty()) {
          ++drawn;
          return;
        }
        extensions::WidgetAppearance appearance;
        appearance.family = family;
        appearance.scale = scale;
        client.draw(id, timeline->handle, 0, appearance, [&](auto) { ++drawn; });
      });
    }
    if (!settle(*process, [&] { return drawn == placed.size(); })) {
      state.SkipWithError("the runner did not answer");
      break;
    }
  }
  sampler.stop();
  const double cpu = bench::cpuSeconds(process->pid());
  const long peak = peakResidentKilobytes(process->pid());
  const Pages pages = readPages(process->pid());
  state.counters["widgets"] = static_cast<double>(placed.size());
  state.counters["runner_peak_rss_MB"] = megabytes(peak);
  state.counters["runner_peak_private_dirty_MB"] = megabytes(sampler.peakKilobytes());
  state.counters["runner_private_dirty_at_end_MB"] = megabytes(pages.privateDirty());
  state.counters["runner_cpu_s"] = cpu;
  // The goal's figures on a line of their own, so a run's output can be copied as it is.
  std::printf(
      "scale=%d cities=%d widgets=%zu runner_peak_private_dirty_MB=%.1f runner_cpu_s=%.2f "
      "runner_private_dirty_at_end_MB=%.1f runner_peak_rss_MB=%.1f\n",
      static_cast<int>(scale), cities, placed.size(), megabytes(sampler.peakKilobytes()), cpu,
      megabytes(pages.privateDirty()), megabytes(peak));
  auto printPages = [](const char* when, const Pages& at) {
    std::printf(
        "  resident %s %.1f MB = shared clean %.1f MB (libraries %.1f, fonts and other files "
        "%.1f) + shared dirty %.1f + private clean %.1f + private dirty %.1f (heap %.1f, other "
        "anonymous %.1f, library data %.1f)\n",
        when, megabytes(at.resident()), megabytes(at.sharedCleanLibraries + at.sharedCleanFiles),
        megabytes(at.sharedCleanLibraries), megabytes(at.sharedCleanFiles),
        megabytes(at.sharedDirty), megabytes(at.privateClean), megabytes(at.privateDirty()),
        megabytes(at.privateDirtyHeap), megabytes(at.privateDirtyAnonymous),
        megabytes(at.privateDirtyLibraries));
  };
  printPages("at the peak", sampler.pagesAtPeak());
  printPages("at the end", pages);
  process->stop();
  std::filesystem::remove_all(deviceDir);
}
// Arguments: the scale, the saved cities.
BENCHMARK(BM_ServeAllPlacedWidgets)
    ->ArgNames({"scale", "cities"})
    ->Args({3, 1})
    ->Args({3, 4000})
    ->Args({1, 1})
    ->Args({1, 4000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
