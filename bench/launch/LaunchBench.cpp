// The app's launch as a person sees it, on a device folder as the real programs leave it: a
// granted location (the launch asks for the title's address, as on a phone), 0, 1, 1,000 or
// 4,000 saved cities (the argument) and what the app wrote after one refresh against the local
// service (the snapshot it shows at launch, the app group's saved-places list the widgets read).
//
// firstPictureAfterStart: the time from starting `corvane --headless --snapshot DIR` to the
// first picture it writes: the process started, the main screen built and drawn once with the
// cached weather, the PNG closed. The run has an end (--exit-after), so it runs on virtual time
// and the launch screen's hold costs no real time: what is measured is the program's own work.
// No service runs: the first picture does not wait for the network either. Each iteration is
// one process; the clock starts before fork() and stops when the picture's file is closed
// (inotify), then the process is ended. Goal: under 150 ms, and at 4,000 cities within 1.1x of
// 0 cities.
//
// privateDirtyOfALaunch: the app's peak private dirty memory (the pages it alone has written,
// sampled from /proc/PID/smaps_rollup every 2 ms from its start to its end) over a launch
// that refreshes once against the local service and ends. Goal: at most 16 MB with 1 city and
// 30 MB with 4,000.
//
// $CORVANE_LAUNCH_PROGRAM names another build's corvane to compare with (first picture only).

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
#include <memory>
#include <string>
#include <vector>

#include "bench/common/ProcessMemory.h"
#include "bench/common/SeededDevice.h"
#include "tests/service/ServiceProcess.h"

namespace {

namespace fs = std::filesystem;
using namespace corvane;

struct Scratch {
  fs::path root;
  bool seeded = false;
  explicit Scratch(int savedCities) {
    char pattern[] = "/tmp/corvane-launch-XXXXXX";
    root = ::mkdtemp(pattern);
    service::testing::ServiceProcess service(device());
    seeded = service.port() != 0 && bench::seedDevice(device(), savedCities);
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path device() const { return root / "device"; }
};

// Seconds from fork() to the first PNG closed in `shots`; a negative value when the program
// ended or wrote nothing within ten seconds. `cpu`: the CPU seconds the program's main thread
// had used by then, which a busy machine changes less than the time.
double firstPicture(const fs::path& device, const fs::path& shots, double* cpu = nullptr) {
  fs::remove_all(shots);
  fs::create_directories(shots);
  const int watch = ::inotify_init1(IN_CLOEXEC);
  ::inotify_add_watch(watch, shots.c_str(), IN_CLOSE_WRITE);
  const char* other = std::getenv("CORVANE_LAUNCH_PROGRAM");
  const auto start = std::chrono::steady_clock::now();
  pid_t child = -1;
  if (other != nullptr) {
    child = ::fork();
    if (child == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl(other, other, "--headless", "--device-dir", device.c_str(), "--snapshot",
              shots.c_str(), "--exit-after", "30", static_cast<char*>(nullptr));
      ::_exit(127);
    }
  } else {
    child = bench::startApp(device, {"--snapshot", shots.string(), "--exit-after", "30"});
  }
  double seconds = -1;
  pollfd entry{watch, POLLIN, 0};
  if (::poll(&entry, 1, 10'000) > 0) {
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (cpu) *cpu = bench::mainThreadCpuSeconds(child);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(watch);
  return seconds;
}

void setUpEnvironment() {
  ::setenv("CORVANE_RESOURCES_DIR", CORVANE_RESOURCES, 0);
  ::setenv("TZ", "Asia/Shanghai", 0);
}

void firstPictureAfterStart(benchmark::State& state) {
  setUpEnvironment();
  const Scratch scratch(static_cast<int>(state.range(0)));
  if (!scratch.seeded) {
    state.SkipWithError("the device folder could not be seeded");
    return;
  }
  const fs::path shots = scratch.root / "shots";
  firstPicture(scratch.device(), shots);  // the files in the page cache
  double worst = 0;
  double total = 0;
  std::vector<double> runs;
  std::vector<double> cpus;
  for (auto _ : state) {
    double cpu = 0;
    const double seconds = firstPicture(scratch.device(), shots, &cpu);
    cpus.push_back(cpu * 1000);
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
  std::sort(cpus.begin(), cpus.end());
  // The goal's figure, on a line of its own.
  std::printf(
      "cities=%d first_picture_ms=%.0f median_ms=%.0f range_ms=%.0f-%.0f worst_ms=%.0f "
      "main_thread_cpu_median_ms=%.0f\n",
      static_cast<int>(state.range(0)), total / static_cast<double>(state.iterations()) * 1000,
      runs[runs.size() / 2], runs.front(), runs.back(), worst * 1000, cpus[cpus.size() / 2]);
}
// Argument: saved cities.
BENCHMARK(firstPictureAfterStart)
    ->Arg(0)
    ->Arg(1000)
    ->Arg(4000)
    ->UseManualTime()
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

void privateDirtyOfALaunch(benchmark::State& state) {
  setUpEnvironment();
  const Scratch scratch(static_cast<int>(state.range(0)));
  service::testing::ServiceProcess service(scratch.device());
  if (!scratch.seeded || service.port() == 0) {
    state.SkipWithError("the device folder could not be seeded");
    return;
  }
  std::vector<double> peaks;
  double cpu = 0;
  for (auto _ : state) {
    const pid_t app = bench::startApp(scratch.device(), {"--exit-after", "10"});
    bench::PeakSampler sampler(app);
    // Reaped only after the sampler is done with it, so that its pages stay readable.
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(app), &info, WEXITED | WNOWAIT);
    cpu = std::max(cpu, bench::cpuSeconds(app));
    sampler.stop();
    ::waitpid(app, nullptr, 0);
    peaks.push_back(bench::megabytes(sampler.peakKilobytes()));
    const bench::Pages& at = sampler.pagesAtPeak();
    std::printf("  at the peak: heap %.1f MB, other anonymous %.1f, library data %.1f\n",
                bench::megabytes(at.privateDirtyHeap), bench::megabytes(at.privateDirtyAnonymous),
                bench::megabytes(at.privateDirtyLibraries));
  }
  std::sort(peaks.begin(), peaks.end());
  state.counters["peak_private_dirty_MB"] = peaks.back();
  std::printf("cities=%d app_peak_private_dirty_MB median=%.1f range=%.1f-%.1f cpu_s=%.2f\n",
              static_cast<int>(state.range(0)), peaks[peaks.size() / 2], peaks.front(),
              peaks.back(), cpu);
}
// Argument: saved cities.
BENCHMARK(privateDirtyOfALaunch)->Arg(1)->Arg(4000)->Iterations(5)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
