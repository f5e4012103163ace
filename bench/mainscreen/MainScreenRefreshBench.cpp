// One weather refresh of the main screen inside the process: decryption of a service answer,
// parsing, the 158 outlets filled, the app-group snapshot, the saved-cities row and the live
// activity written. The network is left out (the answer is at hand); so is the watch (not
// reachable).
//
// What makes it honest: every refresh gets a new answer (another hour, so the row, the
// snapshot and the live activity's state really change), the saved-cities list sits in the
// app-group defaults as an appearance of the screen writes it, with 1, 100 and 1,000 saved
// cities, the system version has live activities, and the device directory is on a disk
// (CORVANE_BENCH_DIR, default the system's temporary folder; a warning is printed when that is
// a memory file system). Between refreshes the benchmark pauses (untimed) so that the work the
// app hands to its flushing thread is done and counted with the refresh that caused it, as it
// is when a user refreshes now and then. Decryption of the same answer is timed right after
// each refresh, so noise on a shared machine hits both sides of the ratio alike.
//
// Counted per refresh: fsync and fdatasync calls of the whole process (defaults, database, live
// activities: a file's data or a folder's entries each), those made on the main thread, and
// syncfs calls (which flush every program's writes on the file system); the app-group and
// standard defaults files written (renames onto a "defaults.json"); bytes handed to write calls
// (/proc/self/io wchar).
//
// Goals: refresh at most 1.3 times its decryption at every size, no flush on the main thread
// and no syncfs, one defaults file written per refresh, no main-loop item of a refresh (a frame
// the window cannot draw) longer than 16 ms (longest_main_ms), and under 64 KB written per
// refresh at 1,000 cities.
//
// BM_AddCity: one more saved city as the app adds it (the database row, then the list written
// to the app group by the main screen, as its next appearance does), at 1,000 and 4,000
// cities; the screen has written the list once before, as its first appearance did.
// Goal: under 5 ms.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <linux/magic.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Corvane/foundation/DatabaseUtility.h"
#include "Corvane/foundation/PublicFunction.h"
#include "Corvane/main/MainScene.h"
#include "Corvane/main/MainScreenEnvironment.h"
#include "Corvane/main/SavedPlaces.h"
#include "Corvane/main/WeatherRefresh.h"
#include "CorvaneShared/ServiceSettings.h"
#include "bench/cities/BenchCity.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SingletonRegistry.h"
#include "platform/location/LocationManager.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/security/Base64.h"
#include "platform/security/RsaKeyPair.h"
#include "platform/security/RsaPublicKey.h"
#include "service/WeatherDocument.h"

namespace {
std::atomic<long> gSyncCalls{0};
std::atomic<long> gMainThreadSyncCalls{0};
std::atomic<long> gSyncfsCalls{0};
std::atomic<long> gDefaultsRewrites{0};
const std::thread::id gMainThread = std::this_thread::get_id();

void countSync() {
  gSyncCalls.fetch_add(1, std::memory_order_relaxed);
  if (std::this_thread::get_id() == gMainThread) {
    gMainThreadSyncCalls.fetch_add(1, std::memory_order_relaxed);
  }
}

// Bytes this process has handed to write calls so far.
long long writtenBytes() {
  std::ifstream io("/proc/self/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value) {
    if (name == "wchar:") return value;
  }
  return 0;
}

template <typename Fn>
Fn nextSymbol(const char* name) {
  return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}
}  // namespace

// Counted stand-ins for the C library's flushes; the database library resolves to them too.
extern "C" int fsync(int fd) {
  static const auto real = nextSymbol<int (*)(int)>("fsync");
  countSync();
  return real(fd);
}
extern "C" int fdatasync(int fd) {
  static const auto real = nextSymbol<int (*)(int)>("fdatasync");
  countSync();
  return real(fd);
}
extern "C" int syncfs(int fd) {
  static const auto real = nextSymbol<int (*)(int)>("syncfs");
  gSyncfsCalls.fetch_add(1, std::memory_order_relaxed);
  return real(fd);
}
// A defaults file is written beside itself and renamed into place.
extern "C" int rename(const char* from, const char* to) noexcept {
  static const auto real = nextSymbol<int (*)(const char*, const char*)>("rename");
  if (std::string_view(to).ends_with("/defaults.json")) {
    gDefaultsRewrites.fetch_add(1, std::memory_order_relaxed);
  }
  return real(from, to);
}

namespace {

using namespace corvane;
using Clock = std::chrono::steady_clock;

constexpr int kAnswerCount = 24;  // distinct hours, cycled

std::filesystem::path benchRoot() {
  const char* chosen = std::getenv("CORVANE_BENCH_DIR");
  std::filesystem::path base =
      chosen && *chosen ? std::filesystem::path(chosen) : std::filesystem::temp_directory_path();
  struct statfs info {};
  if (::statfs(base.c_str(), &info) == 0 && info.f_type == TMPFS_MAGIC) {
    std::fprintf(stderr, "warning: %s is a memory file system; set CORVANE_BENCH_DIR to a disk\n",
                 base.c_str());
  }
  std::string pattern = (base / "corvane-bench-XXXXXX").string();
  return ::mkdtemp(pattern.data());
}

struct Setup {
  std::filesystem::path deviceDir;
  std::shared_ptr<app::MainUIViewController> screen;
  std::vector<std::string> answers;
  Clock::duration longestMainItem{};
  Clock::duration mainItemTime{};  // the handler items, summed
  double latitude = 35.7;
  double longitude = 139.7;

  Setup(int savedCities, bool decryptInPlace) {
    deviceDir = benchRoot();
    foundation::DeviceDirectory::setRoot(deviceDir);
    foundation::MainLoop::main().useVirtualClock();
    foundation::Console::setSink([](std::string_view) {});
    foundation::Bundle::setPreferredLocalizationForTesting("en-US");
    app::MainScreenEnvironment::setSystemVersion({16, 1});  // with live activities

    auto keys = security::generateRsaKeyPair(1024).value();
    shared::ServiceSettings settings;
    settings.baseURL = "https://service.test";
    settings.apiSecret = std::string(64, 'a');
    settings.privateKey = security::base64Encode(keys.privateKeyDer);
    shared::ServiceSettings::setCurrent(settings);

    auto key = security::RsaPublicKey::fromDer(keys.publicKeyDer).value();
    for (int hour = 0; hour < kAnswerCount; ++hour) {
      const auto document = service::WeatherDocument::build(
          service::Place::fromDegrees(latitude, longitude), 1'700'000'000.0 + hour * 3600.0,
          service::DocumentOptions{});
      answers.push_back(
          security::base64Encode(security::encryptPkcs1Blocks(key, document.dump()).value()));
    }

    // The saved cities, then the list as an appearance of the screen writes it.
    app::DatabaseUtility db;
    for (int i = 0; i < savedCities; ++i) db.insertCity(bench::benchCity(i));
    app::SavedPlaces().writeToAppGroup();

    app::MainUIViewController::Dependencies dependencies;
    dependencies.http =
        std::make_shared<net::HttpClient>(std::make_shared<net::FakeHttpTransport>());
    dependencies.locationManager = location::FakeLocationManager::create(
        location::LocationAuthorizationStatus::AuthorizedWhenInUse);
    if (decryptInPlace) {
      dependencies.decrypt = app::WeatherRefresh::decryptNow();
    } else {
      // The app's worker, with the main-loop item that hands the text back timed: the
      // longest stretch the window waits for during a refresh.
      dependencies.decrypt = [worker = app::WeatherRefresh::decryptOnWorker(), this](
                                 std::string answer, std::function<void(std::string)> then) {
        worker(std::move(answer), [then = std::move(then), this](std::string clear) {
          const auto start = Clock::now();
          then(std::move(clear));
          const auto took = Clock::now() - start;
          longestMainItem = std::max(longestMainItem, took);
          mainItemTime += took;
        });
      };
    }
    screen = app::makeMainScene(std::move(dependencies));
    screen->loadViewIfNeeded();
    screen->labelCurrentLocation.lock()->setText("Tokyo");
    screen->labelCurrentLocationSubtitle.lock()->setText("Japan");
    foundation::MainLoop::main().runUntilIdle();
  }

  ~Setup() {
    screen.reset();
    foundation::MainLoop::main().runUntilIdle();
    foundation::SingletonRegistry::resetAll();
    std::error_code ignored;
    std::filesystem::remove_all(deviceDir, ignored);
  }

  void refresh(const std::string& answer) {
    const auto start = Clock::now();
    screen->InitWeatherState(answer, {screen->weatherId(), latitude, longitude});
    longestMainItem = std::max(longestMainItem, Clock::now() - start);
    foundation::MainLoop::main().runUntilIdle();  // the worker's answer and the defaults' saves
  }
};

double milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Longer than the flushing thread gathers flushes before it makes them.
void settle() {
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
}

// Untimed: the flushing thread's turn, so its work is counted with the refresh that caused
// it, and the next refresh does not find it still at work.
void pause(benchmark::State& state) {
  state.PauseTiming();
  settle();
  foundation::MainLoop::main().runUntilIdle();
  state.ResumeTiming();
}

struct Counts {
  long syncs = gSyncCalls.load();
  long mainSyncs = gMainThreadSyncCalls.load();
  long syncfsCalls = gSyncfsCalls.load();
  long defaultsRewrites = gDefaultsRewrites.load();
  long long bytes = writtenBytes();
};

void reportCounts(benchmark::State& state, const Counts& before) {
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["fsyncs"] = static_cast<double>(gSyncCalls.load() - before.syncs) / iterations;
  state.counters["main_fsyncs"] =
      static_cast<double>(gMainThreadSyncCalls.load() - before.mainSyncs) / iterations;
  state.counters["syncfs"] =
      static_cast<double>(gSyncfsCalls.load() - before.syncfsCalls) / iterations;
  state.counters["defaults_rewrites"] =
      static_cast<double>(gDefaultsRewrites.load() - before.defaultsRewrites) / iterations;
  state.counters["written_kb"] =
      static_cast<double>(writtenBytes() - before.bytes) / 1024.0 / iterations;
}

void BM_MainScreenRefresh(benchmark::State& state) {
  Setup s(static_cast<int>(state.range(0)), state.range(1) != 0);
  // The first refresh inserts the row and starts the live activity; the measured ones update
  // them.
  s.refresh(s.answers.back());
  settle();
  s.longestMainItem = {};
  s.mainItemTime = {};
  Clock::duration refreshTime{};
  Clock::duration decryptTime{};
  Clock::duration longestRefresh{};
  std::size_t next = 0;
  const Counts before;
  for (auto _ : state) {
    const std::string& answer = s.answers[next++ % s.answers.size()];
    const auto start = Clock::now();
    s.refresh(answer);
    const auto refreshed = Clock::now();
    benchmark::DoNotOptimize(app::PublicFunction::decryptResponse(answer));
    const auto decrypted = Clock::now();
    refreshTime += refreshed - start;
    longestRefresh = std::max(longestRefresh, refreshed - start);
    decryptTime += decrypted - refreshed;
    pause(state);
  }
  reportCounts(state, before);
  const auto iterations = static_cast<double>(state.iterations());
  const double refreshMs = milliseconds(refreshTime) / iterations;
  const double decryptMs = milliseconds(decryptTime) / iterations;
  state.counters["refresh_ms"] = refreshMs;
  state.counters["decrypt_ms"] = decryptMs;
  state.counters["ratio"] = refreshMs / decryptMs;
  // In place, the whole refresh is one main-loop item.
  state.counters["longest_main_ms"] =
      state.range(1) != 0 ? milliseconds(longestRefresh) : milliseconds(s.longestMainItem);
  state.counters["mean_main_ms"] =
      state.range(1) != 0 ? refreshMs : milliseconds(s.mainItemTime) / iterations;
  state.counters["answer_bytes"] = static_cast<double>(s.answers.front().size());
  // The goals' figures (ratio at most 1.3, no flush on the main thread and no syncfs, one
  // defaults file written, no main-thread item over 16 ms, under 64 KB written), on a line of
  // their own.
  std::printf(
      "cities=%d decrypt=%s refresh_over_decrypt=%.2f fsyncs=%.2f main_fsyncs=%.2f syncfs=%.2f "
      "defaults_rewrites=%.2f longest_main_ms=%.1f written_kb=%.1f\n",
      static_cast<int>(state.range(0)), state.range(1) != 0 ? "main" : "worker",
      refreshMs / decryptMs, state.counters["fsyncs"].value, state.counters["main_fsyncs"].value,
      state.counters["syncfs"].value, state.counters["defaults_rewrites"].value,
      state.counters["longest_main_ms"].value, state.counters["written_kb"].value);
}
// Arguments: saved cities; 0 decrypts on the app's worker thread, 1 in place on the main
// thread (the whole refresh then is main-thread time: the longest the window waits).
BENCHMARK(BM_MainScreenRefresh)
    ->Args({1, 0})
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({1, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

void BM_AddCity(benchmark::State& state) {
  const auto saved = static_cast<int>(state.range(0));
  Setup s(saved, /*decryptInPlace=*/true);
  app::DatabaseUtility db;
  // The screen's own list writer, which has written the list once, as on its appearance.
  s.screen->writeSavedPlaces();
  foundation::MainLoop::main().runUntilIdle();
  settle();
  foundation::MainLoop::main().runUntilIdle();
  int added = saved;
  const Counts before;
  for (auto _ : state) {
    app::CityValues city;
    city.latitude = 40.0;
    city.longitude = static_cast<double>(added % 360) - 180.0;
    city.location_city = "Added " + std::to_string(added++);
    city.location_country = "Country";
    city.location_detail = city.location_city + ",Country";
    city.temperature_uint = "metric";
    city.weather_icon = "blank";
    db.insertCity(city);
    s.screen->writeSavedPlaces();
    foundation::MainLoop::main().runUntilIdle();
    pause(state);
  }
  reportCounts(state, before);
}
// Argument: saved cities before the first added one.
BENCHMARK(BM_AddCity)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
