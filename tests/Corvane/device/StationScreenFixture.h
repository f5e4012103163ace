#pragma once

// The device screen over the fake central on the virtual clock, starting at
// 2024-01-01 00:00:00 UTC in the tests' pinned zone (UTC+8).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Corvane/device/BluetoothScene.h"
#include "platform/audio/FakeAudioBackend.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/bluetooth/FakeCentralBackend.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/TimeZoneInfo.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/ImpactFeedbackGenerator.h"
#include "platform/ui/Font.h"
#include "tests/Corvane/main/ScreenDriving.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::app::test {

inline constexpr double kNewYear2024 = 1704067200.0;  // 2024-01-01 00:00:00 UTC

class StationScreenTest : public ::testing::Test {
 protected:
  using Fake = bluetooth::FakeCentralBackend;

  StationScreenTest() {
    foundation::UserDefaults::resetSharedInstancesForTesting();
    system::ImpactFeedbackGenerator::resetForTesting();
    bluetooth::CentralManager::setBackendFactory([fake = fake] { return fake; });
    audio::SoundPlayer::shared().resetForTesting();
    audio::SoundPlayer::shared().setBackend(sound);
    audio::AudioSession::sharedInstance().resetForTesting();
    foundation::TimeZoneInfo::setCurrentForTesting("Asia/Shanghai");
    // The scenes name the app's pixel font, which the program registers as it starts.
    ui::Font::registerFamily("Minecraft");
  }
  ~StationScreenTest() override {
    close();
    env.runUntilIdle();
    bluetooth::CentralManager::setBackendFactory({});
    audio::SoundPlayer::shared().resetForTesting();
    foundation::TimeZoneInfo::setCurrentForTesting(std::nullopt);
    foundation::Bundle::setPreferredLocalizationForTesting(std::nullopt);
    foundation::UserDefaults::resetSharedInstancesForTesting();
    ui::Font::resetRegistryForTesting();
  }

  // The screen goes off (its header timer with it) and is released.
  void close() {
    if (screen && screen->isAppearing()) disappear(*screen);
    screen.reset();
  }

  // A new device screen for the unit setting ("temperature_c" or "temperature_f"), shown.
  void open(const std::string& unit = "temperature_c") {
    auto defaults = foundation::UserDefaults::standard();
    defaults->set("appVersion",
                  foundation::Bundle::main().infoString("CFBundleShortVersionString").value_or(""));
    defaults->set("temperature", unit);
    screen = makeBluetoothScene();
    appear(*screen);
  }

  // A station in range that advertises (and, with `accept`, connects and gets set up).
  void station(const std::string& id, const std::string& name = "Corvane Station",
               bool accept = true, const std::string& value = "21.5,40") {
    fake->addPeripheral(Fake::station(id, name, value));
    fake->advertise(id);
    env.runUntilIdle();
    if (accept) {
      fake->acceptConnection(id);
      env.runUntilIdle();
    }
  }

  std::vector<std::string> written(const std::string& id = "st1") const {
    return fake->writtenTexts(id);
  }
  std::string text(const std::weak_ptr<ui::Label>& label) const { return labelText(label); }
  template <class T>
  static bool hidden(const std::weak_ptr<T>& view) {
    return view.lock()->isHidden();
  }
  template <class T>
  static bool enabled(const std::weak_ptr<T>& control) {
    return control.lock()->isEnabled();
  }
  void notify(const std::string& value, const std::string& id = "st1") {
    ASSERT_TRUE(fake->notify(id, bluetooth::UUID("FFE1"), value));
    env.runUntilIdle();
  }

  testing::TestEnvironment env{kNewYear2024};
  foundation::ConsoleCapture console;
  std::shared_ptr<Fake> fake = std::make_shared<Fake>();
  std::shared_ptr<BluetoothUIViewController> screen;
  std::shared_ptr<audio::FakeAudioBackend> sound = std::make_shared<audio::FakeAudioBackend>();
  // Times the game pad's sound started.
  int bricks() const {
    int count = 0;
    for (const auto& voice : sound->voices()) count += voice.file.filename() == "brick.mp3";
    return count;
  }
};

}  // namespace corvane::app::test
