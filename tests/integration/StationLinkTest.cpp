// The device screen through the BlueZ back end against corvane-station on a private bus:
// real D-Bus calls and signals, taking real time. The main loop runs on the real clock here;
// each wait is bounded.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <string>

#include "Corvane/device/BluetoothScene.h"
#include "platform/bluetooth/BlueZCentralBackend.h"
#include "platform/bluetooth/DBusThread.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Font.h"
#include "tests/Corvane/main/ScreenDriving.h"
#include "tests/integration/StationProcess.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::app {
namespace {

constexpr double kPatienceSeconds = 15;

class StationLinkTest : public ::testing::Test {
 protected:
  ~StationLinkTest() override {
    if (screen) test::disappear(*screen);
    screen.reset();
    bluetooth::CentralManager::setBackendFactory({});
    foundation::UserDefaults::resetSharedInstancesForTesting();
    ui::Font::resetRegistryForTesting();
  }

  // On the real clock unless `virtualTime`.
  void open(station::testing::StationProcess& station, bool virtualTime = false) {
    ASSERT_TRUE(station.ready()) << station.log();
    if (!virtualTime) foundation::MainLoop::main().useRealClock();
    bluetooth::CentralManager::setBackendFactory([address = station.busAddress()] {
      return std::make_shared<bluetooth::BlueZCentralBackend>(address);
    });
    foundation::UserDefaults::resetSharedInstancesForTesting();
    auto defaults = foundation::UserDefaults::standard();
    defaults->set("appVersion",
                  foundation::Bundle::main().infoString("CFBundleShortVersionString").value_or(""));
    defaults->set("temperature", std::string("temperature_c"));
    // The scene names the app's pixel font, which the program registers as it starts.
    ui::Font::registerFamily("Minecraft");
    screen = makeBluetoothScene();
    test::appear(*screen);
  }

  // Runs the main loop until `done` holds, for at most `patienceSeconds`.
  bool runUntil(const std::function<bool()>& done, double patienceSeconds = kPatienceSeconds) {
    auto& loop = foundation::MainLoop::main();
    const double end = loop.now() + patienceSeconds;
    while (!done()) {
      if (loop.now() > end) return false;
      loop.runFor(0.02);
    }
    return true;
  }
  // Waits for the station's `count`-th line with `fragment`, the app's loop running meanwhile.
  bool stationSaid(station::testing::StationProcess& station, const std::string& fragment,
                   int count = 1) {
    return runUntil([&] { return station.countLines(fragment) >= count; });
  }
  std::string temperature() const { return test::labelText(screen->labelTemperature); }

  testing::TestEnvironment env;
  foundation::ConsoleCapture console;
  std::shared_ptr<BluetoothUIViewController> screen;
};

TEST_F(StationLinkTest, findsConnectsShowsAReadingAndSetsTheClock) {
  station::testing::StationProcess station({"--reading-interval", "0.3"});
  open(station);
  ASSERT_TRUE(runUntil([&] { return screen->isConnected(); })) << station.log();
  EXPECT_TRUE(console.contains("BLE PoweredOn"));
  EXPECT_EQ(screen->blePeripheral()->name(), "Corvane Station");
  // The clock in temperature mode went out as soon as FFE1 was found.
  EXPECT_TRUE(stationSaid(station, "Corvane Station: \"T")) << station.log();
  EXPECT_TRUE(stationSaid(station, "clock, temperature mode in °C"));

  // A notified reading reaches the labels.
  ASSERT_TRUE(runUntil([&] { return console.contains("isNotifying - FFE1"); }));
  screen->labelTemperature.lock()->setText("--");
  ASSERT_TRUE(runUntil([&] { return temperature() != "--"; }));
  EXPECT_NE(temperature().find('.'), std::string::npos) << temperature();
  EXPECT_FALSE(test::labelText(screen->labelHumidity).empty());

  screen->actionWatchMode();
  screen->toggleGamePad();
  screen->btnGameA.lock()->simulateTouchUpInside();
  EXPECT_TRUE(stationSaid(station, "clock, watch mode in °C")) << station.log();
  EXPECT_TRUE(stationSaid(station, "game pad on"));
  EXPECT_TRUE(stationSaid(station, "key A"));
}

// On the virtual clock the loop waits for the bus: running until idle finds the station,
// connects, shows its reading and sends the clock, with no real-time waiting of its own; then
// nothing is left in flight, and time moves freely.
TEST_F(StationLinkTest, onVirtualTimeTheLoopWaitsForTheLink) {
  station::testing::StationProcess station;
  open(station, /*virtualTime=*/true);
  env.runUntilIdle();
  ASSERT_TRUE(screen->isConnected()) << station.log();
  EXPECT_TRUE(console.contains("isNotifying - FFE1"));
  EXPECT_NE(temperature().find('.'), std::string::npos) << temperature();
  EXPECT_EQ(foundation::MainLoop::main().outsideWorkCount(), 0u);
  EXPECT_TRUE(station.waitForLine("clock, temperature mode in °C", kPatienceSeconds));
  env.advance(60);
  EXPECT_TRUE(screen->isConnected());
}

// A scan that finds nothing holds virtual time only for the back end's discovery wait.
TEST(BlueZCentralScanTest, aScanThatFindsNothingLetsVirtualTimeMoveOn) {
  testing::TestEnvironment env;
  station::testing::StationProcess station;
  ASSERT_TRUE(station.ready()) << station.log();
  struct Delegate : bluetooth::CentralManagerDelegate {
    void didUpdateState(bluetooth::CentralManager& central) override {
      if (central.state() == bluetooth::ManagerState::poweredOn) {
        central.scanForPeripherals(std::vector{bluetooth::UUID("FFF0")});
      }
    }
    void didDiscover(bluetooth::CentralManager&, const std::shared_ptr<bluetooth::Peripheral>&,
                     const bluetooth::AdvertisementData&, int) override {
      ++found;
    }
    int found = 0;
  };
  auto delegate = std::make_shared<Delegate>();
  auto central = bluetooth::CentralManager::make(
      delegate, std::make_shared<bluetooth::BlueZCentralBackend>(station.busAddress(), 0.2));
  env.runUntilIdle();
  EXPECT_EQ(central->state(), bluetooth::ManagerState::poweredOn);
  EXPECT_EQ(delegate->found, 0);
  EXPECT_EQ(foundation::MainLoop::main().outsideWorkCount(), 0u);
}

TEST_F(StationLinkTest, aDroppedLinkIsMadeAgain) {
  station::testing::StationProcess station({"--drop-link-after", "1", "--reading-interval", "0.3"});
  open(station);
  ASSERT_TRUE(runUntil([&] { return screen->isConnected(); })) << station.log();
  // The link goes a second after it was made and is asked for again at once.
  ASSERT_TRUE(runUntil([&] { return console.contains("BLE Re-connect"); })) << station.log();
  ASSERT_TRUE(stationSaid(station, "Corvane Station: connected", 2)) << station.log();
  ASSERT_TRUE(runUntil([&] { return screen->isConnected(); })) << station.log();
  // Set up again after the new link: a second clock command and new readings.
  EXPECT_TRUE(stationSaid(station, "clock, temperature mode", 2)) << station.log();
  screen->labelTemperature.lock()->setText("--");
  EXPECT_TRUE(runUntil([&] { return temperature() != "--"; }));
}

// The sanitizers keep freed memory aside for a while (the address sanitizer 256 MB of it) or
// shadow every byte (the thread sanitizer): under them a peak says nothing of what the code
// holds.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define CORVANE_MEMORY_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || \
    defined(CORVANE_MEMORY_SANITIZED)
constexpr bool kPeakMeasuresTheCode = false;
#else
constexpr bool kPeakMeasuresTheCode = true;
#endif

// The most memory this process has held since the peak was last reset, in kilobytes.
long peakKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

TEST_F(StationLinkTest, anEightMegabyteReadingIsRefusedWithMemoryBounded) {
  constexpr int kReadingBytes = 8 << 20;
  station::testing::StationProcess station(
      {"--reading-interval", "2", "--oversized-reading", std::to_string(kReadingBytes)});
  // The peak from here on (writing 5 resets it).
  std::ofstream("/proc/self/clear_refs") << "5";
  const long before = peakKilobytes();
  open(station);
  ASSERT_TRUE(runUntil([&] { return console.contains("isNotifying - FFE1"); })) << station.log();
  const std::string refusal = "BLE value of " + std::to_string(kReadingBytes) + " bytes refused";
  // Each end of the bus copies the 8 MB a few times: on a busy machine that takes seconds.
  ASSERT_TRUE(runUntil([&] { return console.contains(refusal); }, 4 * kPatienceSeconds))
      << station.log();
  // The readings around it still show.
  screen->labelTemperature.lock()->setText("--");
  ASSERT_TRUE(runUntil([&] { return temperature() != "--"; }));
  EXPECT_LT(test::labelText(screen->labelHumidity).size(), 16u);
  for (const auto& line : console.lines()) EXPECT_LT(line.size(), 4096u);
  if (kPeakMeasuresTheCode) {
    EXPECT_LT(peakKilobytes() - before, 64 * 1024);
  }
}

TEST_F(StationLinkTest, withTwoStationsOnlyOneIsConnected) {
  station::testing::StationProcess station({"--second-station"});
  open(station);
  ASSERT_TRUE(runUntil([&] { return screen->bleCharacteristic() != nullptr; })) << station.log();
  screen->toggleTomato();
  ASSERT_TRUE(stationSaid(station, "pomodoro panel on")) << station.log();
  EXPECT_EQ(station.countLines(": connected"), 1) << station.log();
  EXPECT_EQ(station.countLines("pomodoro panel on"), 1);
}

// Without a stack on the bus the central is unsupported, not stuck.
TEST(BlueZCentralStateTest, noBlueZIsUnsupported) {
  testing::TestEnvironment env;
  foundation::MainLoop::main().useRealClock();
  struct Delegate : bluetooth::CentralManagerDelegate {
    void didUpdateState(bluetooth::CentralManager& central) override { state = central.state(); }
    std::optional<bluetooth::ManagerState> state;
  };
  {
    station::testing::StationProcess busOnly({}, /*startStation=*/false);
    const std::string bus = busOnly.busAddress();
    ASSERT_FALSE(bus.empty());
    auto delegate = std::make_shared<Delegate>();
    auto central = bluetooth::CentralManager::make(
        delegate, std::make_shared<bluetooth::BlueZCentralBackend>(bus));
    auto& loop = foundation::MainLoop::main();
    const double end = loop.now() + kPatienceSeconds;
    while (!delegate->state && loop.now() < end) loop.runFor(0.02);
    EXPECT_EQ(delegate->state, bluetooth::ManagerState::unsupported);
  }
}

// A station whose bus goes away ends, saying so, instead of serving nobody.
TEST(StationBusTest, theStationEndsWhenItsBusGoesAway) {
  station::testing::StationProcess station;
  ASSERT_TRUE(station.ready()) << station.log();
  station.stopBus();
  EXPECT_TRUE(station.waitForLine("corvane-station: stopped", kPatienceSeconds)) << station.log();
  EXPECT_EQ(station.countLines("corvane-station: the bus went away"), 1) << station.log();
}

// A bus that goes away while the thread reads from it (here: within work the thread runs, so
// the next read meets the end of the stream before any poll) closes the connection; the
// thread goes on without one.
TEST(DBusThreadTest, aBusGoneWhileBeingReadIsClosedNotFatal) {
  station::testing::StationProcess busOnly({}, /*startStation=*/false);
  ASSERT_FALSE(busOnly.busAddress().empty());
  bluetooth::DBusThread thread(busOnly.busAddress());
  std::promise<void> closed;
  std::promise<bool> opened;
  thread.post([&] {
    opened.set_value(thread.connection() != nullptr);
    thread.setClosedHandler([&] { closed.set_value(); });
    busOnly.stopBus();
  });
  ASSERT_TRUE(opened.get_future().get()) << thread.openError();
  ASSERT_EQ(closed.get_future().wait_for(std::chrono::duration<double>(kPatienceSeconds)),
            std::future_status::ready);
  std::promise<bool> stillConnected;
  thread.post([&] { stillConnected.set_value(thread.connection() != nullptr); });
  EXPECT_FALSE(stillConnected.get_future().get());
}

}  // namespace
}  // namespace corvane::app
