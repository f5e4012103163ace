// The widget extension in its own process, as corvane-home runs it, against a local weather
// service: after the placeholders, each round asks every home widget (each kind in small and
// medium, repeated up to twelve placed widgets, a full home screen) for a timeline and draws its
// first entry at the argument's scale. Prints the time per round and the runner's peak resident
// memory (VmHWM), which a phone holds a widget extension to (30 MB), with its private memory
// (clean and dirty pages of its own, which the phone counts against that budget).
//
// The extension is looked for where corvane-home looks ($CORVANE_EXTENSIONS_DIR, else
// Extensions/ next to this program).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/extensions/ExtensionBundleInfo.h"
#include "platform/extensions/ExtensionProcess.h"
#include "platform/extensions/WidgetExtensionClient.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/service/ServiceProcess.h"

namespace {

using namespace corvane;
using widgets::WidgetFamily;

// The peak resident set of `pid` in kB, from /proc; 0 when it cannot be read.
long peakResidentKilobytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// The sum of the `fields` of /proc/PID/smaps_rollup, in kB; 0 when it cannot be read.
long rollupKilobytes(pid_t pid, std::initializer_list<std::string_view> fields) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  long total = 0;
  while (std::getline(rollup, line)) {
    for (const std::string_view field : fields) {
      if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
        total += std::stol(line.substr(field.size() + 1));
    }
  }
  return total;
}

// What the app leaves in the app group after a refresh: the place and the unit.
void writeAppGroup(const std::filesystem::path& deviceDir) {
  std::ifstream file(deviceDir / "config" / "service.json");
  const auto config = nlohmann::json::parse(file, nullptr, false);
  const std::string group = config.is_object() ? config.value("appGroup", "") : "";
  auto defaults = foundation::UserDefaults::suite(group);
  if (!defaults) return;
  defaults->set("latitude", std::string("35.6895"));
  defaults->set("longitude", std::string("139.6917"));
  defaults->set("temperatureUint", std::string("metric"));
  defaults->set("location", std::string("Tokyo"));
  defaults->synchronize();
}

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
  std::string pattern = (std::filesystem::temp_directory_path() / "corvane-bench-XXXXXX").string();
  const std::filesystem::path deviceDir = ::mkdtemp(pattern.data());
  foundation::DeviceDirectory::setRoot(deviceDir);
  foundation::Console::setSink([](std::string_view) {});
  service::testing::ServiceProcess service(deviceDir);
  if (service.port() == 0) {
    state.SkipWithError("corvane-service did not start");
    return;
  }
  writeAppGroup(deviceDir);

  auto found = extensions::ExtensionBundleInfo::findAll(
      extensions::ExtensionBundleInfo::defaultDirectory(),
      extensions::ExtensionBundleInfo::kWidgetExtensionPoint);
  if (found.empty()) {
    state.SkipWithError("no widget extension built");
    return;
  }
  auto process = extensions::ExtensionProcess::make(
      {extensions::RunnerLaunch::defaultRunner(), found.front(), {}});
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
  // A home screen of twelve: the kinds again, as a person places the same kind twice.
  constexpr std::size_t kPlaced = 12;
  for (std::size_t i = 0; placed.size() < kPlaced; ++i) {
    auto again = placed[i];
    placed.push_back(std::move(again));
  }
  const double scale = static_cast<double>(state.range(0));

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
      client.timeline(id, kind, family, "", [&, id, family = family](auto timeline) {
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
  const long peak = peakResidentKilobytes(process->pid());
  // What the process has written (private and shared dirty pages): what a phone counts
  // against an extension's budget, unlike the library text it shares with every process.
  const long dirty = rollupKilobytes(process->pid(), {"Private_Dirty", "Shared_Dirty"});
  // What only this process holds, clean pages of its own files included.
  const long own = rollupKilobytes(process->pid(), {"Private_Dirty", "Private_Clean"});
  state.counters["widgets"] = static_cast<double>(placed.size());
  state.counters["runner_peak_rss_MB"] = static_cast<double>(peak) / 1024.0;
  state.counters["runner_dirty_MB"] = static_cast<double>(dirty) / 1024.0;
  state.counters["runner_private_MB"] = static_cast<double>(own) / 1024.0;
  std::printf(
      "widget extension runner: peak resident memory %.1f MB (%.1f MB of it written) while "
      "serving %zu widgets\n",
      static_cast<double>(peak) / 1024.0, static_cast<double>(dirty) / 1024.0, placed.size());
  process->stop();
  std::filesystem::remove_all(deviceDir);
}
BENCHMARK(BM_ServeAllPlacedWidgets)
    ->ArgName("scale")
    ->Arg(1)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
