// The widget extension in its own process, as corvane-home runs it, against a local weather
// service: after the placeholders, each round asks every home widget (each kind in small and
// medium, repeated up to twelve placed widgets, a full home screen) for a timeline and draws its
// first entry at the argument's scale. Prints the time per round and the runner's peak resident
// memory (VmHWM) and its peak private dirty memory (the pages it alone has written, which a
// phone counts against an extension's 30 MB budget; sampled from /proc/PID/smaps_rollup every
// few milliseconds from the runner's first answer to the end, since the kernel keeps no peak
// of it),
// with what its pages were at that peak and at the end.
//
// Goal: twelve widgets at 3 pixels a point under 12 MB of private dirty memory at the peak.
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

using bench::peakResidentKilobytes;

// What a process's pages are, in kB, from /proc/PID/smaps: resident pages by what they map
// and how they are shared.
struct Pages {
  // Resident pages shared with other processes, unwritten: library text and mapped files.
  long sharedCleanLibraries = 0;
  long sharedCleanFiles = 0;  // fonts, font caches, data files
  long sharedDirty = 0;
  long privateClean = 0;
  // Written pages of this process alone: what a phone counts against an extension's budget.
  long privateDirtyHeap = 0;
  long privateDirtyAnonymous = 0;  // other anonymous maps: thread arenas, stacks, big blocks
  long privateDirtyLibraries = 0;  // libraries' data, relocated tables and bss

  long privateDirty() const {
    return privateDirtyHeap + privateDirtyAnonymous + privateDirtyLibraries;
  }
  long resident() const {
    return sharedCleanLibraries + sharedCleanFiles + sharedDirty + privateClean + privateDirty();
  }
};

Pages readPages(pid_t pid) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  Pages pages;
  enum class Kind { heap, anonymous, library, file } kind = Kind::anonymous;
  std::string line;
  while (std::getline(smaps, line)) {
    const auto colon = line.find(':');
    const bool field = colon != std::string::npos && colon < line.find(' ');
    if (!field) {  // a mapping's first line: range, perms, offset, device, inode, [path]
      const auto path = line.find('/');
      const std::string name = path == std::string::npos ? "" : line.substr(path);
      if (line.find("[heap]") != std::string::npos) {
        kind = Kind::heap;
      } else if (name.empty()) {
        kind = Kind::anonymous;
      } else if (name.find(".so") != std::string::npos) {
        kind = Kind::library;
      } else {
        kind = Kind::file;
      }
      continue;
    }
    const std::string key = line.substr(0, colon);
    const long kb = std::atol(line.c_str() + colon + 1);
    if (key == "Shared_Clean") {
      (kind == Kind::library ? pages.sharedCleanLibraries : pages.sharedCleanFiles) += kb;
    } else if (key == "Shared_Dirty") {
      pages.sharedDirty += kb;
    } else if (key == "Private_Clean") {
      pages.privateClean += kb;
    } else if (key == "Private_Dirty") {
      switch (kind) {
        case Kind::heap:
          pages.privateDirtyHeap += kb;
          break;
        case Kind::library:
          pages.privateDirtyLibraries += kb;
          break;
        case Kind::anonymous:
        case Kind::file:
          pages.privateDirtyAnonymous += kb;
          break;
      }
    }
  }
  return pages;
}

// The private dirty memory of `pid` in kB, from /proc/PID/smaps_rollup (cheap enough to read
// every few milliseconds); 0 when it cannot be read.
long privateDirtyKilobytes(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(rollup, line)) {
    if (line.rfind("Private_Dirty:", 0) == 0) return std::atol(line.c_str() + 14);
  }
  return 0;
}

// Samples a process's private dirty memory on a thread of its own while it lives, keeping the
// highest value and the pages as they were when it was reached.
class PeakSampler {
 public:
  static constexpr auto kInterval = std::chrono::milliseconds(2);

  explicit PeakSampler(pid_t pid) : thread_([this, pid] { run(pid); }) {}
  ~PeakSampler() { stop(); }
  PeakSampler(const PeakSampler&) = delete;
  PeakSampler& operator=(const PeakSampler&) = delete;

  // Stops sampling; the results stay.
  void stop() {
    stopped_ = true;
    if (thread_.joinable()) thread_.join();
  }
  long peakKilobytes() const { return peak_; }
  // The pages at the peak (read right after the sample that found it).
  const Pages& pagesAtPeak() const { return pagesAtPeak_; }

 private:
  void run(pid_t pid) {
    while (!stopped_) {
      const long now = privateDirtyKilobytes(pid);
      if (now > peak_) {
        peak_ = now;
        pagesAtPeak_ = readPages(pid);
      }
      std::this_thread::sleep_for(kInterval);
    }
  }

  std::atomic<bool> stopped_{false};
  long peak_ = 0;      // written by the thread alone, read after stop()
  Pages pagesAtPeak_;  // likewise
  std::thread thread_;
};

double megabytes(long kilobytes) {
  return static_cast<double>(kilobytes) / 1024.0;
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
  const std::filesystem::path deviceDir = bench::freshDeviceDirectory();
  service::testing::ServiceProcess service(deviceDir);
  if (service.port() == 0) {
    state.SkipWithError("corvane-service did not start");
    return;
  }
  writeAppGroup(deviceDir);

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
  PeakSampler sampler(process->pid());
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
  sampler.stop();
  const long peak = peakResidentKilobytes(process->pid());
  const Pages pages = readPages(process->pid());
  state.counters["widgets"] = static_cast<double>(placed.size());
  state.counters["runner_peak_rss_MB"] = megabytes(peak);
  state.counters["runner_peak_private_dirty_MB"] = megabytes(sampler.peakKilobytes());
  state.counters["runner_private_dirty_at_end_MB"] = megabytes(pages.privateDirty());
  // The goal's figure on a line of its own, so a run's output can be copied as it is.
  std::printf(
      "scale=%d widgets=%zu runner_peak_private_dirty_MB=%.1f runner_private_dirty_at_end_MB=%.1f "
      "runner_peak_rss_MB=%.1f\n",
      static_cast<int>(scale), placed.size(), megabytes(sampler.peakKilobytes()),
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
BENCHMARK(BM_ServeAllPlacedWidgets)
    ->ArgName("scale")
    ->Arg(1)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
