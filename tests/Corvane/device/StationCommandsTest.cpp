// The commands the device screen writes: the clock, the game pad and its auto-repeat keys,
// the speed and the pomodoro panel.

#include "Corvane/device/BluetoothUIViewController.h"
#include "platform/system/ImpactFeedbackGenerator.h"
#include "tests/Corvane/device/StationScreenFixture.h"

namespace corvane::app::test {
namespace {

// The command is a mode letter and the UTC seconds shifted by the zone's offset: Shanghai adds
// 28800, New York in summer subtracts 14400, so 1719792000 becomes 1719777600. Fahrenheit turns W
// into E and T into F, an empty mode is sent as T, and fractions of a second are dropped.
TEST_F(StationScreenTest, theClockCommandCarriesLocalSeconds) {
  struct Case {
    const char* zone;
    double at;
    const char* unit;
    const char* mode;
    const char* command;
  };
  const Case cases[] = {
      {"Asia/Shanghai", kNewYear2024, "temperature_f", "W", "E1704096000"},
      {"America/New_York", kNewYear2024, "temperature_c", "T", "T1704049200"},
      {"America/New_York", kNewYear2024, "temperature_f", "T", "F1704049200"},
      {"Asia/Shanghai", kNewYear2024 + 0.9, "temperature_c", "W", "W1704096000"},
      // Daylight saving: 2024-07-01 00:00 UTC is 20:00 the evening before in New York.
      {"America/New_York", 1719792000, "temperature_c", "W", "W1719777600"},
      {"Asia/Shanghai", kNewYear2024, "temperature_c", "", "T1704096000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    foundation::TimeZoneInfo::setCurrentForTesting(c.zone);
    env.clock().set(c.at);
    close();
    // A new fake central per case means written() sees only this case's station.
    fake = std::make_shared<Fake>();
    bluetooth::CentralManager::setBackendFactory([f = fake] { return f; });
    open(c.unit);
    station("st1");
    fake->clearWrites();
    screen->sendTimeSync(c.mode);
    EXPECT_EQ(written(), std::vector<std::string>{c.command});
  }
}

// Commands needing a connection write nothing while the station is still connecting, yet the
// panel, the play flag and the play button image change.
TEST_F(StationScreenTest, commandsWithTheConnectionCheckWaitForTheLink) {
  open();
  station("st1", "Corvane Station", /*accept=*/false);
  screen->actionWatchMode();
  screen->toggleTomato();
  screen->toggleTomatoPlay();
  EXPECT_TRUE(written().empty());
  EXPECT_FALSE(hidden(screen->viewTomato)) << "the panel changes all the same";
  EXPECT_TRUE(screen->isPlay);
  EXPECT_EQ(screen->btnTomatoPlay.lock()->image(ui::ControlState::normal)->name(), "pause");
}

// toggleTomato writes "C" and showing the pad writes "G". Showing plays the brick sound once
// without looping and turns sound back on, saving that setting; hiding writes "T", hides the speed
// controls and shows the readings again.
TEST_F(StationScreenTest, theGamePadShowsItselfWithItsSound) {
  open();
  station("st1");
  fake->clearWrites();
  screen->toggleTomato();                          // the game pad hides the pomodoro panel
  audio::SoundPlayer::shared().setEnabled(false);  // the user had switched sounds off
  screen->toggleGamePad();
  EXPECT_EQ(written(), (std::vector<std::string>{"C", "G"}));
  EXPECT_EQ(bricks(), 1);
  EXPECT_EQ(sound->voices().back().loops, 0);
  auto& player = audio::SoundPlayer::shared();
  EXPECT_EQ(player.stopNotificationCount(), 1u) << "whatever played stops first";
  EXPECT_TRUE(player.isEnabled());
  EXPECT_EQ(foundation::UserDefaults::standard()->boolean(audio::SoundPlayer::kEnabledKey), true);
  EXPECT_EQ(audio::AudioSession::sharedInstance().category(), audio::AudioCategory::Playback);
  EXPECT_FALSE(hidden(screen->viewGame));
  EXPECT_TRUE(hidden(screen->viewTomato));
  EXPECT_FALSE(hidden(screen->btnSpeed));
  for (auto label : {screen->labelTemperature, screen->labelHumidity, screen->labelDewpoint}) {
    EXPECT_TRUE(hidden(label));
  }
  EXPECT_TRUE(hidden(screen->btnBack));

  screen->toggleSpeedSlider();
  EXPECT_FALSE(hidden(screen->sliderSpeed));
  screen->toggleGamePad();
  EXPECT_EQ(written().back(), "T");
  EXPECT_EQ(bricks(), 1) << "only showing plays";
  EXPECT_TRUE(hidden(screen->viewGame));
  EXPECT_TRUE(hidden(screen->btnSpeed));
  EXPECT_TRUE(hidden(screen->sliderSpeed));
  EXPECT_FALSE(hidden(screen->labelTemperature));
  EXPECT_FALSE(hidden(screen->btnBack));
}

// Without a station the pad and its keys write nothing, but showing the pad still plays its sound.
TEST_F(StationScreenTest, withoutAStationTheGamePadWritesNothing) {
  open();
  screen->toggleGamePad();
  screen->gameA();
  screen->btnGameA.lock()->touchBegan({});
  screen->btnGameA.lock()->touchEnded({}, true);
  EXPECT_TRUE(fake->writes().empty());
  EXPECT_EQ(bricks(), 1);
}

// Each test starts connected with the pad shown and writes cleared, so written() holds only key
// presses.
class FireButtonTest : public StationScreenTest {
 protected:
  void SetUp() override {
    open();
    station("st1");
    screen->toggleGamePad();
    fake->clearWrites();
  }
  void down() { screen->btnGameA.lock()->touchBegan({}); }
};

// A slider value of 40 gives a 0.5 s interval: a write at touch down, then at 0.5 and 1.0; lifting
// at 1.2 comes before the write due at 1.5.
TEST_F(FireButtonTest, aHeldKeyRepeatsUntilItIsLifted) {
  auto slider = screen->sliderSpeed.lock();
  slider->simulateUserValue(40);  // 0.5 s
  down();                         // t = 0
  EXPECT_EQ(written(), std::vector<std::string>{"4"});
  env.advance(0.5);
  EXPECT_EQ(written().size(), 2u);
  env.advance(0.5);
  EXPECT_EQ(written().size(), 3u);
  env.advance(0.2);  // t = 1.2
  screen->btnGameA.lock()->touchEnded({}, true);
  env.advance(3);
  EXPECT_EQ(written(), (std::vector<std::string>{"4", "4", "4"}));
}

TEST_F(FireButtonTest, everyWayATouchEndsStopsTheRepeat) {
  struct Case {
    const char* name;
    std::function<void(BluetoothUIViewController&)> end;
  };
  const Case cases[] = {
      {"up inside", [](auto& s) { s.btnGameB.lock()->touchEnded({}, true); }},
      {"up outside", [](auto& s) { s.btnGameB.lock()->touchEnded({}, false); }},
      {"cancelled", [](auto& s) { s.btnGameB.lock()->touchCancelled(); }},
      {"screen gone", [](auto& s) { test::disappear(s); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!screen->isAppearing()) appear(*screen);
    fake->clearWrites();
    screen->btnGameB.lock()->touchBegan({});
    env.advance(0.25);  // 0.1 s apart: three writes so far
    c.end(*screen);
    // After the touch ends, the count must not grow over five more seconds and the repeater must
    // report no repetition.
    const auto count = written().size();
    EXPECT_EQ(count, 3u);
    env.advance(5);
    EXPECT_EQ(written().size(), count);
    EXPECT_FALSE(screen->fireB->isRepeating());
  }
}

// A tap on Up writes "0" once with no repeat afterwards; the haptic count includes the one from
// showing the pad.
TEST_F(FireButtonTest, aTapWritesItsKeyOnceEveryTime) {
  for (int press = 1; press <= 3; ++press) {
    SCOPED_TRACE(press);
    fake->clearWrites();
    screen->btnGameUp.lock()->simulateTouchUpInside();
    env.advance(1);
    EXPECT_EQ(written(), std::vector<std::string>{"0"});
  }
  EXPECT_EQ(system::ImpactFeedbackGenerator::impactCount(), 4u) << "the pad and three taps";
}

// A second button down must replace the first repeat timer; otherwise a timer would keep writing
// after the touch ends.
TEST_F(FireButtonTest, aSecondTouchDownLeavesOneTimer) {
  auto key = screen->btnGameLeft.lock();
  key->touchBegan({});
  screen->fireLeft->actionButtonDown();  // a second touch down before the first ended
  key->touchEnded({}, true);
  fake->clearWrites();
  env.advance(2);
  EXPECT_TRUE(written().empty());
}

// Slider 0 gives 0.1 s and 40 gives 0.5 s; the logged 0.5000000059604645 shows the value passed
// through a float.
TEST_F(FireButtonTest, theSpeedSliderSetsTheRepeatInterval) {
  auto slider = screen->sliderSpeed.lock();
  slider->simulateUserValue(0);
  EXPECT_DOUBLE_EQ(screen->speed, 0.1);
  slider->simulateUserValue(40);
  EXPECT_NEAR(screen->speed, 0.5, 1e-6);
  EXPECT_TRUE(console.contains("0.5000000059604645"));
  // The interval never drops below a tenth of a second, whatever the slider says.
  screen->speed = 0;
  screen->changeSpeed();
  screen->fireRight->speed = 0;
  screen->btnGameRight.lock()->touchBegan({});
  env.advance(1.05);
  // With the floor at 0.1 s, writes land at 0, 0.1 … 1.0, eleven in 1.05 s.
  EXPECT_EQ(written().size(), 11u);
  screen->btnGameRight.lock()->touchEnded({}, true);
}

// The cycle count is the slider value truncated (2.9 gives 2), and each cycle is 130 minutes: 3
// gives 390 minutes, 6 h 30; 12 gives 26 hours, shown as 2 h. The count is written only once
// connected.
TEST_F(StationScreenTest, thePomodoroLabelAndCount) {
  struct Case {
    double slider;
    const char* label;
    const char* sent;
  };
  const Case cases[] = {
      {1, "1 Cycle, 2 h 10 mins", "1"},
      {3, "3 Cycles, 6 h 30 mins", "3"},
      {12, "12 Cycles, 2 h 0 mins", "12"},  // 26 hours, shown modulo 24
      {2.9, "2 Cycles, 4 h 20 mins", "2"},
  };
  open();
  station("st1", "Corvane Station", /*accept=*/false);  // not connected yet
  for (bool connected : {false, true}) {
    if (connected) {
      fake->acceptConnection("st1");
      env.runUntilIdle();
    }
    for (const auto& c : cases) {
      SCOPED_TRACE(c.label);
      fake->clearWrites();
      screen->sliderTomato.lock()->simulateUserValue(c.slider);
      EXPECT_EQ(text(screen->labelTomato), c.label);
      EXPECT_EQ(written(),
                connected ? std::vector<std::string>{c.sent} : std::vector<std::string>{});
    }
  }
}

// Each press flips between start "s" and pause "p" and swaps the button's image.
TEST_F(StationScreenTest, startAndPauseThePomodoro) {
  open();
  station("st1");
  fake->clearWrites();
  screen->actionTomatoPlay();
  EXPECT_EQ(screen->btnTomatoPlay.lock()->image(ui::ControlState::normal)->name(), "pause");
  screen->actionTomatoPlay();
  EXPECT_EQ(screen->btnTomatoPlay.lock()->image(ui::ControlState::normal)->name(), "play");
  EXPECT_EQ(written(), (std::vector<std::string>{"s", "p"}));
}

}  // namespace
}  // namespace corvane::app::test
