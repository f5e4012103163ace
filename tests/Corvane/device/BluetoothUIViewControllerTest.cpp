// The device screen as a central: states, scanning, connecting, readings, reconnecting and
// the one-station rule.

#include "Corvane/device/BluetoothUIViewController.h"

#include "platform/ui/Application.h"
#include "tests/Corvane/device/StationScreenFixture.h"

namespace corvane::app::test {
namespace {

using bluetooth::ManagerState;

// Every state other than poweredOn writes its line and starts no scan; all but resetting disable
// the controls and hide the unit image. Only poweredOn starts a scan, one for service FFE0 without
// duplicates.
TEST_F(StationScreenTest, eachStateHasItsLineAndOnlyPoweredOnScans) {
  struct Case {
    ManagerState state;
    const char* line;
    bool disables;
  };
  const Case cases[] = {
      {ManagerState::unknown, "BLE unknown", true},
      {ManagerState::unsupported, "BLE unsupported", true},
      {ManagerState::unauthorized, "BLE Unauthorized", true},
      {ManagerState::poweredOff, "BLE PoweredOff", true},
      {ManagerState::resetting, "BLE resetting", false},
  };
  fake->setState(ManagerState::unknown);
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The controls are enabled first in each pass, so a disabled control proves that this state
    // turned it off.
    screen->updateConnectionUI(true);
    fake->setState(c.state);
    env.runUntilIdle();
    EXPECT_TRUE(console.contains(c.line));
    EXPECT_EQ(enabled(screen->btnWatchMode), !c.disables);
    EXPECT_EQ(enabled(screen->btnGameA), !c.disables);
    EXPECT_EQ(hidden(screen->imageTemperatureUnit), c.disables);
    EXPECT_TRUE(fake->scans().empty());
  }

  fake->setState(ManagerState::poweredOn);
  env.runUntilIdle();
  EXPECT_TRUE(console.contains("BLE PoweredOn"));
  ASSERT_EQ(fake->scans().size(), 1u);
  EXPECT_EQ(fake->scans()[0].services, std::vector<bluetooth::UUID>{bluetooth::UUID("FFE0")});
  EXPECT_FALSE(fake->scans()[0].allowDuplicates);
}

// Peripherals with no name, or with a name not starting with "Corvane", are skipped. While
// connecting, the header spins and controls stay off; once accepted, scanning stops, FFE1 is
// found, the clock is written, the value read once and notifications turned on.
TEST_F(StationScreenTest, connectsToAStationAndSetsItUp) {
  open();
  fake->addPeripheral(Fake::station("nameless", std::nullopt));
  fake->addPeripheral(Fake::station("other", "Weather Box"));
  fake->advertise("nameless");
  fake->advertise("other");
  env.runUntilIdle();
  EXPECT_TRUE(fake->connectRequests().empty()) << "only names beginning with Corvane";

  // accept=false leaves the connection pending so the connecting state can be checked.
  station("st1", "Corvane Station", /*accept=*/false);
  EXPECT_EQ(fake->connectRequests(), std::vector<std::string>{"st1"});
  auto header = screen->headerView.lock();
  EXPECT_TRUE(header->loading.lock()->isAnimating());
  EXPECT_FALSE(enabled(screen->btnWatchMode)) << "not connected yet";

  fake->acceptConnection("st1");
  env.runUntilIdle();
  EXPECT_TRUE(screen->isConnected());
  EXPECT_FALSE(fake->isScanning());
  EXPECT_TRUE(enabled(screen->btnWatchMode));
  EXPECT_TRUE(enabled(screen->btnGameB));
  EXPECT_FALSE(hidden(screen->labelHumidityUnit));
  ASSERT_TRUE(screen->bleCharacteristic());
  EXPECT_EQ(screen->bleCharacteristic()->uuid().uuidString(), "FFE1");
  // The clock in temperature mode first (2024-01-01 08:00 in UTC+8), read once, notifying.
  EXPECT_EQ(written(), std::vector<std::string>{"T1704096000"});
  EXPECT_EQ(fake->reads(), std::vector<std::string>{"st1/ffe0/ffe1"});
  EXPECT_TRUE(screen->bleCharacteristic()->isNotifying());
  EXPECT_TRUE(console.contains("isNotifying - FFE1"));
  // The read answer is shown and ends the search.
  EXPECT_EQ(text(screen->labelTemperature), "21.5");
  EXPECT_EQ(text(screen->labelHumidity), "40");
  EXPECT_FALSE(header->loading.lock()->isAnimating());
}

// Each text is "temperature,humidity". Fahrenheit is the Celsius value times 9/5 plus 32,
// truncated: 25.6 gives 78.08, shown as 78; -10.5 gives 13.1, shown as 13. Non-finite values and
// texts without exactly two parts leave both labels alone.
TEST_F(StationScreenTest, readingsInCelsiusAndFahrenheit) {
  struct Case {
    const char* text;
    const char* celsius;  // nullptr: the labels keep their texts
    const char* fahrenheit;
    const char* humidity;
  };
  const Case cases[] = {
      {"25.6,61", "25.6", "78", "61"},
      {"-10.5,40", "-10.5", "13", "40"},
      {"-17.8,5", "-17.8", "0", "5"},  // -0.04 °F truncates to 0, not -0
      {"+3,7", "+3", "37", "7"},
      {",", "", nullptr, ""},          // two empty parts
      {"abc,1", "abc", nullptr, "1"},  // not a number: shown as text in °C only
      {"nan,1", nullptr, nullptr, nullptr},
      {"inf,1", nullptr, nullptr, nullptr},
      {"-inf,1", nullptr, nullptr, nullptr},
      {"1e999,1", nullptr, nullptr, nullptr},
      {"6e18,1", "6e18", nullptr, "1"},  // °F would not fit a whole number
      {"25,61,3", nullptr, nullptr, nullptr},
      {"25", nullptr, nullptr, nullptr},
  };
  // Each unit gets a freshly opened screen and a new connection, and the link is dropped after its
  // pass.
  for (const char* unit : {"temperature_c", "temperature_f"}) {
    const bool fahrenheit = std::string(unit) == "temperature_f";
    close();
    open(unit);
    station("st1");
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(unit) + " " + c.text);
      // The labels are set to "before" so that a text that changes nothing can be told apart from
      // one that writes the same value.
      screen->labelTemperature.lock()->setText("before");
      screen->labelHumidity.lock()->setText("before");
      notify(c.text);
      const char* shown = fahrenheit ? c.fahrenheit : c.celsius;
      EXPECT_EQ(text(screen->labelTemperature), shown ? shown : "before");
      EXPECT_EQ(text(screen->labelHumidity), shown ? c.humidity : "before");
    }
    fake->dropLink("st1");
    env.runUntilIdle();
  }
}

// Bytes that do not decode as UTF-8 are read as "0,0", so in Fahrenheit 0 °C shows as 32.
TEST_F(StationScreenTest, bytesThatAreNotUtf8ReadAsZero) {
  open("temperature_f");
  station("st1");
  ASSERT_TRUE(fake->notify("st1", bluetooth::UUID("FFE1"), bluetooth::Bytes{0xff, 0xfe, 0x2c}));
  env.runUntilIdle();
  EXPECT_EQ(text(screen->labelTemperature), "32");
  EXPECT_EQ(text(screen->labelHumidity), "0");
  EXPECT_TRUE(console.contains("FFE1 value = 0,0"));
}

// A dropped link is asked for again at once with the same peripheral and no new scan; until it
// comes back the screen is not connected and commands write nothing.
TEST_F(StationScreenTest, aLostLinkIsAskedForAgainAtOnce) {
  open();
  station("st1");
  const auto scans = fake->scans().size();
  fake->dropLink("st1");
  env.runUntilIdle();
  EXPECT_TRUE(console.contains("BLE didDisconnectPeripheral"));
  EXPECT_TRUE(console.contains("BLE Re-connect"));
  EXPECT_EQ(fake->connectRequests(), (std::vector<std::string>{"st1", "st1"}));
  EXPECT_EQ(fake->scans().size(), scans) << "no new scan";
  EXPECT_FALSE(screen->isConnected()) << "commands must not go to a dead link";
  EXPECT_FALSE(enabled(screen->btnTomato));
  fake->clearWrites();
  screen->sendCommand("s");
  screen->sendTimeSync("W");
  EXPECT_TRUE(written().empty());

  // The station comes back: set up again, clock first.
  fake->acceptConnection("st1");
  env.runUntilIdle();
  EXPECT_TRUE(screen->isConnected());
  // Setting up again writes the clock before anything else, as on the first connection.
  EXPECT_EQ(written(), std::vector<std::string>{"T1704096000"});
  notify("19.0,55");
  EXPECT_EQ(text(screen->labelTemperature), "19.0");
}

// After a failed connect, thirty seconds of clock time bring no second request and the controls
// stay off.
TEST_F(StationScreenTest, aFailedConnectIsNotRetried) {
  open();
  station("st1", "Corvane Station", /*accept=*/false);
  fake->failConnection("st1");
  env.advance(30);
  EXPECT_TRUE(console.contains("BLE didFailToConnect"));
  EXPECT_EQ(fake->connectRequests().size(), 1u);
  EXPECT_FALSE(enabled(screen->btnGameShow));
}

// While st1 connects, st2 gets no connect request, so the fake refuses to accept it; after st1
// connects, every command goes only to st1.
TEST_F(StationScreenTest, oneStationAtATime) {
  open();
  station("st1", "Corvane Station", /*accept=*/false);
  // A second station shows up while the first connects: it is left alone.
  station("st2", "Corvane Station 2", /*accept=*/false);
  EXPECT_EQ(fake->connectRequests(), std::vector<std::string>{"st1"});
  EXPECT_FALSE(fake->acceptConnection("st2"));
  fake->acceptConnection("st1");
  env.runUntilIdle();
  EXPECT_EQ(screen->blePeripheral()->identifier(), "st1");
  EXPECT_EQ(screen->bleCharacteristic()->identifier(), "st1/ffe0/ffe1");

  screen->actionWatchMode();
  screen->toggleTomato();
  EXPECT_EQ(written("st1"), (std::vector<std::string>{"T1704096000", "W1704096000", "C"}));
  EXPECT_TRUE(written("st2").empty());
}

// A failure frees the screen to connect to the next station it finds.
TEST_F(StationScreenTest, aStationFoundAfterAFailureMayConnect) {
  open();
  station("st1", "Corvane Station", /*accept=*/false);
  fake->failConnection("st1");
  env.runUntilIdle();
  station("st2", "Corvane Station 2");
  EXPECT_EQ(screen->blePeripheral()->identifier(), "st2");
  EXPECT_TRUE(screen->isConnected());
}

// Powering off while connected drops the connected state as well as disabling the controls.
TEST_F(StationScreenTest, poweringOffWhileConnectedDisablesTheControls) {
  open();
  station("st1");
  fake->setState(ManagerState::poweredOff);
  env.runUntilIdle();
  EXPECT_TRUE(console.contains("BLE PoweredOff"));
  EXPECT_FALSE(enabled(screen->btnWatchMode));
  EXPECT_FALSE(screen->isConnected());
}

// Releasing the screen cancels its connection; a notification sent afterwards must reach nothing.
TEST_F(StationScreenTest, releasingTheScreenEndsTheLink) {
  open();
  station("st1");
  disappear(*screen);
  // A weak pointer shows whether anything else, such as a callback, still owns the screen.
  std::weak_ptr<BluetoothUIViewController> weak = screen;
  screen.reset();
  EXPECT_TRUE(weak.expired()) << "nothing may keep the screen alive";
  EXPECT_EQ(fake->cancelRequests(), std::vector<std::string>{"st1"});
  fake->notify("st1", bluetooth::UUID("FFE1"), std::string_view("1,1"));
  env.runUntilIdle();  // nothing is delivered, nothing crashes
}

// Only zh-Hans opens the Chinese page; zh-Hant and en-US both get the English one.
TEST_F(StationScreenTest, theInformationPageFollowsTheLanguage) {
  open();
  struct Case {
    const char* localization;
    std::string_view page;
  };
  const Case cases[] = {{"zh-Hans", BluetoothUIViewController::kInfoPageChinese},
                        {"zh-Hant", BluetoothUIViewController::kInfoPageEnglish},
                        {"en-US", BluetoothUIViewController::kInfoPageEnglish}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.localization);
    foundation::Bundle::setPreferredLocalizationForTesting(c.localization);
    screen->actionAbout();
    ASSERT_FALSE(ui::Application::shared().openedURLs().empty());
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), c.page);
  }
}

}  // namespace
}  // namespace corvane::app::test
