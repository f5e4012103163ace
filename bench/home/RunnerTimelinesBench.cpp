// The widget extension in its own process, as corvane-home runs it, against a local weather
// service, driven by a host that names far more widgets than a screen holds: each of the
// argument's count of widget ids asks once for a timeline of the small Home widget, configured
// with one of twelve saved cities of a list of 4,000, on a device folder the app has written
// (bench::seedDevice). Prints the runner's peak resident memory (VmHWM), which stays bounded
// only while the timelines the runner keeps for drawing are, and its peak private dirty memory.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "CorvaneShared/DynamicConfigurationIntent.h"
#include "bench/common/ProcessMemory.h"
#include "bench/common/SeededDevice.h"
#include "bench/home/RunnerProcess.h"
#include "platform/extensions/WidgetExtensionClient.h"
#include "platform/foundation/MainLoop.h"
#include "tests/service/ServiceProcess.h"

namespace {

using namespace corvane;

void BM_TimelinesOfManyWidgets(benchmark::State& state) {
  const std::filesystem::path deviceDir = bench::freshDeviceDirectory();
  service::testing::ServiceProcess service(deviceDir);
  if (service.port() == 0) {
    state.SkipWithError("corvane-service did not start");
    return;
  }
  constexpr int kCities = 4000;
  if (!bench::seedDevice(deviceDir, kCities)) {
    state.SkipWithError("the device folder could not be seeded");
    return;
  }
  std::vector<std::string> configurations;
  for (int i = 0; i < 12; ++i) {
    shared::DynamicConfigurationIntent intent;
    const std::string name = bench::benchCityName(i * kCities / 12);
    intent.setPlace(std::make_shared<shared::Place>(name, name));
    configurations.push_back(shared::DynamicConfigurationIntent::archive(intent));
  }
  auto process = bench::startWidgetExtension();
  if (!process) {
    state.SkipWithError("no widget extension built");
    return;
  }
  extensions::WidgetExtensionClient client(process);

  const auto widgets = static_cast<std::size_t>(state.range(0));
  // As many requests open at once as a busy host keeps, so the runner is never idle.
  constexpr std::size_t kOpen = 32;
  std::size_t asked = 0;
  std::size_t answered = 0;
  std::size_t failed = 0;
  // The runner is started by the first request: sampled from its first answer on.
  std::optional<bench::PeakSampler> sampler;
  for (auto _ : state) {
    std::function<void()> ask = [&] {
      const std::string id = "widget-" + std::to_string(++asked);
      client.timeline(id, "CorvaneHomeWidget", widgets::WidgetFamily::systemSmall,
                      configurations[asked % configurations.size()], [&](auto timeline) {
                        ++answered;
                        if (!timeline) ++failed;
                        if (asked < widgets) ask();
                      });
    };
    while (asked < std::min(kOpen, widgets)) ask();
    while (answered < widgets) {
      if (!process->waitUntilAnswered(60)) {
        state.SkipWithError("the runner did not answer");
        break;
      }
      if (!sampler) sampler.emplace(process->pid());
      foundation::MainLoop::main().runUntilIdle();
    }
  }
  const long peak = bench::peakResidentKilobytes(process->pid());
  const long dirty = sampler ? (sampler->stop(), sampler->peakKilobytes()) : 0;
  state.counters["runner_peak_rss_MB"] = bench::megabytes(peak);
  state.counters["runner_peak_private_dirty_MB"] = bench::megabytes(dirty);
  std::printf("widgets=%zu failed=%zu runner_peak_rss_MB=%.1f runner_peak_private_dirty_MB=%.1f\n",
              widgets, failed, bench::megabytes(peak), bench::megabytes(dirty));
  process->stop();
  std::filesystem::remove_all(deviceDir);
}
BENCHMARK(BM_TimelinesOfManyWidgets)
    ->ArgName("widgets")
    ->Arg(200)
    ->Arg(20'000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
