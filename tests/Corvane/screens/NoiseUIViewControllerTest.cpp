/*
 * Tests the ambient-sound screen opened from the main storyboard, driven through the fake audio
 * back end. Three nature sounds take their volumes from three sliders, where a slider value of 50
 * gives a volume of 0.5. The play control starts all three, and a second press stops them all and
 * saves the sound switch as off. The play icon and the sliders' enabled state change on the next
 * main-queue turn. A sound file that cannot be loaded drops only its own row, and sounds keep
 * playing after the screen disappears until the screen itself is released.
 */
#include "Corvane/screens/NoiseUIViewController.h"

#include "platform/foundation/UserDefaults.h"
#include "tests/Corvane/screens/ExtraScreenFixture.h"

namespace corvane::app::test {
namespace {

// Scans the voices from newest to oldest, so a sound whose volume was set again reports its latest
// value. The result is -1 when no voice plays a file with that name.
float volumeOf(const audio::FakeAudioBackend& backend, const std::string& name) {
  for (auto it = backend.voices().rbegin(); it != backend.voices().rend(); ++it) {
    if (it->file.filename() == name) return it->volume;
  }
  return -1;
}

TEST_F(ExtraScreenTest, ambientSoundsPlayAtTheirSliderVolumesAndTheSecondTapStopsAll) {
  auto screen = open<NoiseUIViewController>(NoiseUIViewController::kStoryboardIdentifier);
  EXPECT_EQ(text(screen->labelTitle), "Nature Sound");
  EXPECT_EQ(text(screen->labelAppIcon1), "Thunderstorm");
  EXPECT_TRUE(playing().empty()) << "nothing plays before the control";

  // The screen maps slider values to volume by dividing by 100, so 50 gives 0.5 and 20 would give
  // 0.2.
  screen->sliderApp0.lock()->setValue(50);
  screen->sliderApp1.lock()->setValue(20);
  screen->actionSlider0();  // at once, while stopped
  EXPECT_FLOAT_EQ(screen->sound(0)->volume(), 0.5f);
  screen->sliderApp1.lock()->setValue(80);  // moved without its action: read again on start
  // The count is taken just before play, so any medium impact that play caused would show as a
  // difference.
  const auto haptic = haptics();
  screen->actionPlay();
  EXPECT_EQ(haptics(), haptic) << "the play control has no haptic";
  // One press starts every sound whose player exists, in row order.
  EXPECT_EQ(playing(), (std::vector<std::string>{"nature0.mp3", "nature1.mp3", "nature2.mp3"}));
  EXPECT_FLOAT_EQ(volumeOf(*sound, "nature1.mp3"), 0.8f);
  // The first voice was started with a loop count of -1.
  EXPECT_EQ(sound->voices().front().loops, -1);
  EXPECT_TRUE(audio::SoundPlayer::shared().isEnabled());
  EXPECT_EQ(audio::AudioSession::sharedInstance().category(), audio::AudioCategory::Playback);

  // The icon and the sliders follow on the next main-queue turn.
  EXPECT_EQ(screen->imagePlay.lock()->image()->name(), NoiseUIViewController::kStoppedImage);
  env.runUntilIdle();
  EXPECT_EQ(screen->imagePlay.lock()->image()->name(), NoiseUIViewController::kPlayingImage);
  EXPECT_TRUE(screen->sliderApp2.lock()->isEnabled());

  // A slider at 10 gives 0.1 once its action runs while the sound plays.
  screen->sliderApp2.lock()->setValue(10);
  screen->actionSlider2();
  EXPECT_FLOAT_EQ(volumeOf(*sound, "nature2.mp3"), 0.1f) << "a playing sound changes at once";

  // A second press stops all the voices together and turns the shared switch off.
  screen->actionPlay();
  EXPECT_TRUE(playing().empty());
  EXPECT_FALSE(audio::SoundPlayer::shared().isEnabled());
  EXPECT_EQ(foundation::UserDefaults::standard()->boolean(audio::SoundPlayer::kEnabledKey), false)
      << "the switch is persisted off";
  env.runUntilIdle();
  EXPECT_EQ(screen->imagePlay.lock()->image()->name(), NoiseUIViewController::kStoppedImage);
  EXPECT_FALSE(screen->sliderApp0.lock()->isEnabled());
  disappear(*screen);
}

TEST_F(ExtraScreenTest, aSoundThatCannotBeMadeSkipsItsRowOnly) {
  const auto path = audio::SoundPlayer::pathForResource("nature1", "mp3");
  ASSERT_TRUE(path);
  // The file is marked broken before the screen is opened, so making sound 1 fails when the screen
  // loads.
  sound->markBroken(*path);
  auto screen = open<NoiseUIViewController>(NoiseUIViewController::kStoryboardIdentifier);
  EXPECT_FALSE(screen->sound(1));
  // The slider action of a row with no sound must be harmless, and play then skips that row.
  screen->actionSlider1();
  screen->actionPlay();
  EXPECT_EQ(playing(), (std::vector<std::string>{"nature0.mp3", "nature2.mp3"}));
  disappear(*screen);
}

TEST_F(ExtraScreenTest, leavingKeepsTheSoundsUntilTheScreenIsReleased) {
  auto screen = open<NoiseUIViewController>(NoiseUIViewController::kStoryboardIdentifier);
  screen->actionPlay();
  disappear(*screen);
  EXPECT_EQ(playing().size(), 3u) << "disappearing alone stops nothing";
  // Dropping the last owner destroys the screen, and with it the players that hold the sounds.
  screen.reset();
  EXPECT_TRUE(playing().empty()) << "released sounds stop";
  EXPECT_TRUE(audio::SoundPlayer::shared().isEnabled()) << "releasing leaves the switch on";
}

}  // namespace
}  // namespace corvane::app::test
