// Time from starting `corvane --headless --snapshot DIR` to the first picture it writes: the
// process started, the main screen built and drawn once, the PNG closed. The run has an end
// (--exit-after), so it runs on virtual time and the launch screen's hold costs no real time:
// what is measured is the program's own work. The device directory holds a granted location,
// so the launch asks for the title's address as it does on a phone, and 0, 1,000 or 4,000 saved
// cities (the argument). No service runs: the first picture does not wait for the network
// either.
//
// Each iteration is one process. The clock starts before fork() and stops when the picture's
// file is closed (inotify), then the process is ended. $CORVANE_LAUNCH_PROGRAM names another
// build's corvane to compare with.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Corvane/foundation/DatabaseUtility.h"
#include "bench/cities/BenchCity.h"
#include "platform/foundation/DeviceDirectory.h"

namespace {

namespace fs = std::filesystem;

struct Scratch {
  fs::path root;
  explicit Scratch(int savedCities) {
    char pattern[] = "/tmp/corvane-launch-XXXXXX";
    root = ::mkdtemp(pattern);
    fs::create_directories(root / "device" / "System");
    std::ofstream(root / "device" / "System" / "location.json")
        << R"({"status": "authorizedWhenInUse", "latitude": 35.6895, "longitude": 139.6917})"
        << '\n';
    // The saved cities, as the app's own table holds them (the default app group).
    corvane::foundation::DeviceDirectory::setRoot(root / "device");
    corvane::app::DatabaseUtility db;
    for (int i = 0; i < savedCities; ++i) db.insertCity(corvane::bench::benchCity(i));
    corvane::app::DatabaseUtility::closeOpenFiles();
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

// Seconds from fork() to the first PNG closed in `shots`; a negative value when the program
// ended or wrote nothing within ten seconds.
double firstPicture(const fs::path& device, const fs::path& shots) {
  fs::remove_all(shots);
  fs::create_directories(shots);
  const int watch = ::inotify_init1(IN_CLOEXEC);
  ::inotify_add_watch(watch, shots.c_str(), IN_CLOSE_WRITE);
  const char* other = std::getenv("CORVANE_LAUNCH_PROGRAM");
  const char* program = other != nullptr ? other : CORVANE_APP_BINARY;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(program, program, "--headless", "--device-dir", device.c_str(), "--snapshot",
            shots.c_str(), "--exit-after", "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  double seconds = -1;
  pollfd entry{watch, POLLIN, 0};
  if (::poll(&entry, 1, 10'000) > 0) {
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(watch);
  return seconds;
}

void firstPictureAfterStart(benchmark::State& state) {
  ::setenv("CORVANE_RESOURCES_DIR", CORVANE_RESOURCES, 0);
  ::setenv("TZ", "Asia/Shanghai", 0);
  const Scratch scratch(static_cast<int>(state.range(0)));
  const fs::path device = scratch.root / "device";
  const fs::path shots = scratch.root / "shots";
  firstPicture(device, shots);  // the device directory made, the files in the page cache
  double worst = 0;
  double total = 0;
  std::vector<double> runs;
  for (auto _ : state) {
    const double seconds = firstPicture(device, shots);
    if (seconds < 0) {
      state.SkipWithError("the program wrote no picture");
      return;
    }
    worst = std::max(worst, seconds);
    total += seconds;
    runs.push_back(seconds * 1000);
    state.SetIterationTime(seconds);
  }
  state.counters["worst_ms"] = worst * 1000;
  std::sort(runs.begin(), runs.end());
  // The goal's figure (under 150 ms on a quiet 8-core machine), on a line of its own.
  std::printf("cities=%d first_picture_ms=%.0f median_ms=%.0f range_ms=%.0f-%.0f worst_ms=%.0f\n",
              static_cast<int>(state.range(0)),
              total / static_cast<double>(state.iterations()) * 1000, runs[runs.size() / 2],
              runs.front(), runs.back(), worst * 1000);
}
// Argument: saved cities.
BENCHMARK(firstPictureAfterStart)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(4000)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
