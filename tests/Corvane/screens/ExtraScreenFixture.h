#pragma once

// The extra screens built from their scene files through the main storyboard, on the virtual
// clock, with a fake audio back end, recorded URL opening and haptics, in English on a phone
// unless a test says otherwise.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Corvane/screens/ExtraScenes.h"
#include "platform/audio/AudioSession.h"
#include "platform/audio/FakeAudioBackend.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/system/DeviceModel.h"
#include "platform/system/ImpactFeedbackGenerator.h"
#include "platform/system/URLOpener.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"
#include "tests/Corvane/main/ScreenDriving.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::app::test {

class ExtraScreenTest : public ::testing::Test {
 protected:
  ExtraScreenTest() {
    ui::Storyboard::resetForTesting();
    registerExtraScenes();
    for (const char* family : {"Minecraft", "Zpix"}) ui::Font::registerFamily(family);
    audio::SoundPlayer::shared().setBackend(sound);
    system::URLOpener::shared().registerHandler("https", [this](const std::string& url) {
      opened.push_back(url);
      return true;
    });
    system::URLOpener::shared().registerWebFallback("appstore");
    // As the program wires it: the application opens links through the URL opener.
    ui::Application::shared().setURLHandler(
        [](const std::string& url) { return system::URLOpener::shared().open(url); },
        [](const std::string& url) { return system::URLOpener::shared().canOpen(url); });
  }
  ~ExtraScreenTest() override {
    env.runUntilIdle();
    ui::Storyboard::resetForTesting();
    system::DeviceModel::setCurrentForTesting(std::nullopt);
    foundation::Bundle::setPreferredLocalizationForTesting(std::nullopt);
  }

  static void usePad() { system::DeviceModel::setCurrentForTesting(system::Model::iPadPro11); }
  // "en", "zh-Hans" ("zhcn") or "zh-Hant" ("zhtw").
  static void useLanguage(const std::string& localization) {
    foundation::Bundle::setPreferredLocalizationForTesting(localization);
  }

  // A new screen of the scene `identifier`, loaded and on screen.
  template <class Screen>
  std::shared_ptr<Screen> open(std::string_view identifier) {
    auto screen = ui::Storyboard::main().instantiate<Screen>(identifier);
    EXPECT_TRUE(screen) << identifier;
    if (screen) appear(*screen);
    return screen;
  }

  static std::size_t haptics() {
    return system::ImpactFeedbackGenerator::impactCount(system::ImpactStyle::Medium);
  }
  static std::string text(const std::weak_ptr<ui::Label>& label) { return labelText(label); }
  static std::string family(const std::weak_ptr<ui::Label>& label) {
    return label.lock()->font().familyName();
  }
  static double size(const std::weak_ptr<ui::Label>& label) {
    return label.lock()->font().pointSize();
  }
  // The files of the sounds playing now, by name ("nature0.mp3").
  std::vector<std::string> playing() const {
    std::vector<std::string> names;
    for (const auto& file : sound->playingFiles()) names.push_back(file.filename().string());
    return names;
  }

  testing::TestEnvironment env;
  foundation::ConsoleCapture console;
  std::shared_ptr<audio::FakeAudioBackend> sound = std::make_shared<audio::FakeAudioBackend>();
  std::vector<std::string> opened;
};

}  // namespace corvane::app::test
