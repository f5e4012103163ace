// How long a station's reading takes from the bus to the device screen's labels: the
// station (in this process, on its own bus thread) notifies a new value on a private
// dbus-daemon; the BlueZ back end hears the signal on its bus thread and posts it to the
// main loop, where the central manager hands it to the screen, which parses it and sets its
// labels. Prints the time per notification, end to end.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Corvane/device/BluetoothScene.h"
#include "platform/bluetooth/BlueZCentralBackend.h"
#include "platform/bluetooth/DBusThread.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Font.h"
#include "station/BlueZPeer.h"

namespace {

using namespace corvane;
using Clock = std::chrono::steady_clock;

// A private bus for the run.
struct Bus {
  pid_t pid = -1;
  std::string address;
  Bus() {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      const int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) ::dup2(null, STDERR_FILENO);
      ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    char c = 0;
    pollfd p{out[0], POLLIN, 0};
    while (::poll(&p, 1, 10'000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') address += c;
    ::close(out[0]);
  }
  ~Bus() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

// Runs the main loop until `done`, for at most five seconds of real time.
template <class F>
bool spinUntil(F done) {
  const auto end = Clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (Clock::now() > end) return false;
    foundation::MainLoop::main().runUntilIdle();
  }
  return true;
}

void BM_NotificationToLabels(benchmark::State& state) {
  std::string pattern = (std::filesystem::temp_directory_path() / "corvane-bench-XXXXXX").string();
  const std::filesystem::path deviceDir = ::mkdtemp(pattern.data());
  foundation::DeviceDirectory::setRoot(deviceDir);
  foundation::MainLoop::main().useRealClock();
  foundation::Console::setSink([](std::string_view) {});
  {
    auto defaults = foundation::UserDefaults::standard();
    defaults->set("appVersion",
                  foundation::Bundle::main().infoString("CFBundleShortVersionString").value_or(""));
    defaults->set("temperature", std::string("temperature_c"));
  }

  Bus bus;
  if (bus.address.empty()) {
    state.SkipWithError("dbus-daemon did not start");
    return;
  }
  auto thread = std::make_unique<bluetooth::DBusThread>(bus.address, "org.bluez");
  auto peer = std::make_shared<std::unique_ptr<station::BlueZPeer>>();
  thread->post([&thread, peer] {
    if (!thread->connection()) return;
    *peer = std::make_unique<station::BlueZPeer>(
        *thread, std::vector<station::BlueZPeer::Station>{{"Corvane Station", "C0:44:57:00:00:01"}},
        station::BlueZPeer::Callbacks{});
  });
  bluetooth::CentralManager::setBackendFactory([address = bus.address] {
    return std::make_shared<bluetooth::BlueZCentralBackend>(address);
  });

  // The scene names the app's pixel font, which the program registers as it starts.
  ui::Font::registerFamily("Minecraft");
  auto screen = app::makeBluetoothScene();
  screen->loadViewIfNeeded();
  auto label = screen->labelTemperature.lock();
  if (!spinUntil([&] {
        return screen->bleCharacteristic() && screen->bleCharacteristic()->isNotifying();
      })) {
    state.SkipWithError("the screen did not connect to the station");
  }

  int reading = 0;
  for (auto _ : state) {
    const std::string temperature =
        std::to_string(10 + reading % 20) + "." + std::to_string(reading % 10);
    const std::string text = temperature + ",50";
    ++reading;
    const auto start = Clock::now();
    thread->post([peer, text] {
      if (*peer) (*peer)->setValue(0, std::vector<std::uint8_t>(text.begin(), text.end()));
    });
    if (!spinUntil([&] { return label->text() == temperature; })) {
      state.SkipWithError("a notification did not arrive");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  screen.reset();
  foundation::MainLoop::main().runUntilIdle();
  thread->post([peer] { peer->reset(); });
  thread.reset();
  bluetooth::CentralManager::setBackendFactory({});
  std::filesystem::remove_all(deviceDir);
}
BENCHMARK(BM_NotificationToLabels)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
