// One weather refresh of the main screen inside the process: decryption of a service answer,
// parsing, the 158 outlets filled, the app-group snapshot and the saved-cities row written.
// The network is left out (the answer is at hand); so are the watch (not reachable) and the
// live activity (the system version is set below its gate).
//
// What makes it honest: every refresh gets a new answer (another hour, so the row really
// changes), the saved-cities list sits in the app-group defaults as an appearance of the
// screen writes it, with 1, 10 and 100 saved cities, and the device directory is on a disk
// (CORVANE_BENCH_DIR, default the system's temporary folder; a warning is printed when that is
// a memory file system). Decryption of the same answer is timed right after each refresh, so
// noise on a shared machine hits both sides of the ratio alike. fsync and fdatasync calls of
// the whole process (defaults and database) are counted per refresh.
//
// Goals: refresh at most 1.3 times its decryption, at most one fsync per refresh for the
// defaults, and no main-loop item of a refresh (a frame the window cannot draw) longer than
// 20 ms: longest_main_ms.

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
#include <string>
#include <vector>

#include "Corvane/foundation/DatabaseUtility.h"
#include "Corvane/foundation/PublicFunction.h"
#include "Corvane/main/MainScene.h"
#include "Corvane/main/MainScreenEnvironment.h"
#include "Corvane/main/SavedPlaces.h"
#include "Corvane/main/WeatherRefresh.h"
#include "CorvaneShared/ServiceSettings.h"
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

template <typename Fn>
Fn nextSymbol(const char* name) {
  return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}
}  // namespace

// Counted stand-ins for the C library's flushes; the database library resolves to them too.
extern "C" int fsync(int fd) {
  static const auto real = nextSymbol<int (*)(int)>("fsync");
  gSyncCalls.fetch_add(1, std::memory_order_relaxed);
  return real(fd);
}
extern "C" int fdatasync(int fd) {
  static const auto real = nextSymbol<int (*)(int)>("fdatasync");
  gSyncCalls.fetch_add(1, std::memory_order_relaxed);
  return real(fd);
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
    app::MainScreenEnvironment::setSystemVersion({16, 0});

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
    for (int i = 0; i < savedCities; ++i) {
      app::CityValues city;
      city.latitude = -60.0 + i;
      city.longitude = 10.0 + i;
      city.location_city = "City " + std::to_string(i);
      city.location_country = "Country";
      city.location_detail = "District " + std::to_string(i);
      city.is_show_widget = true;
      city.temperature_current = 12.5;
      city.temperature_uint = "C";
      city.weather_description = "Partly Cloudy";
      city.weather_icon = "30";
      city.wind = "NNE 11 km/h";
      db.insertCity(city);
    }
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

void BM_MainScreenRefresh(benchmark::State& state) {
  Setup s(static_cast<int>(state.range(0)), state.range(1) != 0);
  s.refresh(s.answers.back());  // the first refresh inserts the row; the measured ones update it
  s.longestMainItem = {};
  s.mainItemTime = {};
  Clock::duration refreshTime{};
  Clock::duration decryptTime{};
  Clock::duration longestRefresh{};
  long syncs = 0;
  std::size_t next = 0;
  for (auto _ : state) {
    const std::string& answer = s.answers[next++ % s.answers.size()];
    const long syncsBefore = gSyncCalls.load();
    const auto start = Clock::now();
    s.refresh(answer);
    const auto refreshed = Clock::now();
    syncs += gSyncCalls.load() - syncsBefore;
    benchmark::DoNotOptimize(app::PublicFunction::decryptResponse(answer));
    const auto decrypted = Clock::now();
    refreshTime += refreshed - start;
    longestRefresh = std::max(longestRefresh, refreshed - start);
    decryptTime += decrypted - refreshed;
  }
  const auto iterations = static_cast<double>(state.iterations());
  const double refreshMs = milliseconds(refreshTime) / iterations;
  const double decryptMs = milliseconds(decryptTime) / iterations;
  state.counters["refresh_ms"] = refreshMs;
  state.counters["decrypt_ms"] = decryptMs;
  state.counters["ratio"] = refreshMs / decryptMs;
  state.counters["fsyncs"] = static_cast<double>(syncs) / iterations;
  // In place, the whole refresh is one main-loop item.
  state.counters["longest_main_ms"] =
      state.range(1) != 0 ? milliseconds(longestRefresh) : milliseconds(s.longestMainItem);
  state.counters["mean_main_ms"] =
      state.range(1) != 0 ? refreshMs : milliseconds(s.mainItemTime) / iterations;
  state.counters["answer_bytes"] = static_cast<double>(s.answers.front().size());
}
// Arguments: saved cities; 0 decrypts on the app's worker thread, 1 in place on the main
// thread (the whole refresh then is main-thread time: the longest the window waits).
BENCHMARK(BM_MainScreenRefresh)
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({100, 0})
    ->Args({1, 1})
    ->Args({100, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
