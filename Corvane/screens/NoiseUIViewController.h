#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "Corvane/screens/DetailUIViewController.h"
#include "platform/audio/Sound.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SceneConnections.h"
#include "platform/ui/Slider.h"

namespace corvane::app {

// The views of its scene that the screen keeps, each named once (CORVANE_SCENE_OUTLETS).
#define CORVANE_NOISE_OUTLETS(X) \
  X(ui::Label, labelTitle)       \
  X(ui::Label, labelAppIcon0)    \
  X(ui::Label, labelAppIcon1)    \
  X(ui::Label, labelAppIcon2)    \
  X(ui::Slider, sliderApp0)      \
  X(ui::Slider, sliderApp1)      \
  X(ui::Slider, sliderApp2)      \
  X(ui::ImageView, imagePlay)

// The ambient sounds: heavy rain, thunderstorm and strong wind ("nature0" to "nature2" of the
// bundle) looping together, each at the volume of its slider (0 to 100), started and stopped
// by one control. The screen owns its three sounds: they stop when it is released. Starting
// switches the sound player on; stopping switches it off (persisted) and posts the stop
// notification, which silences every sound, the music too. A sound whose file is missing or
// does not decode is absent: its row does nothing. The play icon and the sliders change on the
// next main-queue turn after the toggle. Main thread.
class NoiseUIViewController : public DetailUIViewController {
 public:
  static constexpr std::string_view kStoryboardIdentifier = "NoiseUIViewController";
  static constexpr std::array<std::string_view, 3> kSoundNames = {"nature0", "nature1", "nature2"};
  static constexpr std::string_view kPlayingImage = "033-mute";
  static constexpr std::string_view kStoppedImage = "035-speaker-2";

  CORVANE_SCENE_OUTLETS(CORVANE_NOISE_OUTLETS)

  void viewDidLoad() override;

  void actionSlider0() { changeVolume0(); }
  void actionSlider1() { changeVolume1(); }
  void actionSlider2() { changeVolume2(); }
  // No haptic: the control answers with sound.
  void actionPlay() { togglePlay(); }

  void setupUI();
  void setupSounds();
  void changeVolume0() { setSoundVolume(0); }
  void changeVolume1() { setSoundVolume(1); }
  void changeVolume2() { setSoundVolume(2); }
  void togglePlay();

  bool isPlaying() const { return isPlaying_; }
  // The sound of row 0, 1 or 2; nullptr when it could not be made.
  const std::shared_ptr<audio::Sound>& sound(std::size_t row) const { return sounds_[row]; }

 private:
  std::array<std::weak_ptr<ui::Slider>, 3> sliders() const {
    return {sliderApp0, sliderApp1, sliderApp2};
  }
  void setSoundVolume(std::size_t row);
  void showControls(bool playing);

  std::array<std::shared_ptr<audio::Sound>, 3> sounds_;
  bool isPlaying_ = false;
};

}  // namespace corvane::app
