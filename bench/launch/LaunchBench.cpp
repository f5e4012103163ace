// Time from starting `corvane --headless --snapshot DIR` to the first picture it writes: the
// process started, the main screen built and drawn once, the PNG closed. The run has an end
// (--exit-after), so it runs on virtual time and the launch screen's hold costs no real time:
// what is measured is the program's own work. The device directory holds a granted location,
// so the launch asks for the title's address as it does on a phone. No service runs: the first
// picture does not wait for the network either.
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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Scratch {
  fs::path root;
  Scratch() {
    char pattern[] = "/tmp/corvane-launch-XXXXXX";
    root = ::mkdtemp(pattern);
    fs::create_directories(root / "device" / "System");
    std::ofstream(root / "device" / "System" / "location.json")
        << R"({"status": "authorizedWhenInUse", "latitude": 35.6895, "longitude": 139.6917})"
        << '\n';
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
  const Scratch scratch;
  const fs::path device = scratch.root / "device";
  const fs::path shots = scratch.root / "shots";
  firstPicture(device, shots);  // the device directory made, the files in the page cache
  double worst = 0;
  double total = 0;
  for (auto _ : state) {
    const double seconds = firstPicture(device, shots);
    if (seconds < 0) {
      state.SkipWithError("the program wrote no picture");
      return;
    }
    worst = std::max(worst, seconds);
    total += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["worst_ms"] = worst * 1000;
  // The goal's figure (under 150 ms on a quiet 8-core machine), on a line of its own.
  std::printf("first_picture_ms=%.0f worst_ms=%.0f\n",
              total / static_cast<double>(state.iterations()) * 1000, worst * 1000);
}
BENCHMARK(firstPictureAfterStart)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
