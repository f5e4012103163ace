/*
 * Runs the ambient-sounds screen: captions and fonts are set and the three sounds loaded at view
 * load, the sliders set each row's volume, and togglePlay starts or stops all three together and
 * then, on a later main-queue turn, updates the icon and sliders.
 */
#include "Corvane/screens/NoiseUIViewController.h"

#include "platform/audio/SoundPlayer.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/Image.h"

namespace corvane::app {

void NoiseUIViewController::viewDidLoad() {
  DetailUIViewController::viewDidLoad();
  setupUI();
  fitButtonImages({btnBack});
  setupSounds();
}

void NoiseUIViewController::setupUI() {
  setCaptions({labelTitle, labelAppIcon0, labelAppIcon1, labelAppIcon2},
              {"Nature Sound", "Heavy Rain", "Thunderstorm", "Strong Wind"});
  setCaptionFonts({labelTitle, labelAppIcon0, labelAppIcon1, labelAppIcon2});
  applyCaptionFonts({labelTitle, labelAppIcon0, labelAppIcon1, labelAppIcon2});
}

void NoiseUIViewController::setupSounds() {
  for (std::size_t row = 0; row < sounds_.size(); ++row) {
    const auto path = audio::SoundPlayer::pathForResource(kSoundNames[row], "mp3");
    // A row whose file is not found holds nullptr and is skipped everywhere after.
    sounds_[row] = path ? audio::Sound::make(*path) : nullptr;
  }
}

void NoiseUIViewController::setSoundVolume(std::size_t row) {
  auto slider = sliders()[row].lock();
  // Slider 0 to 100 becomes volume 0 to 1: 50 gives 0.5. Nothing happens for a missing sound or
  // expired slider.
  if (sounds_[row] && slider) sounds_[row]->setVolume(static_cast<float>(slider->value() / 100.0));
}

void NoiseUIViewController::togglePlay() {
  auto& player = audio::SoundPlayer::shared();
  if (isPlaying_) {
    player.setEnabled(false);
    player.postStopNotification();
    isPlaying_ = false;
  } else {
    player.setEnabled(true);
    (void)player.setCategory(audio::AudioCategory::Playback);
    // The volumes heard are those of the sliders now, whatever was set while stopped.
    for (std::size_t row = 0; row < sounds_.size(); ++row) setSoundVolume(row);
    for (const auto& sound : sounds_) {
      if (sound) sound->play(-1, [](bool) {});
    }
    isPlaying_ = true;
  }
  // shared_from_this needs the controller to be owned by a shared_ptr, as the scene factories make
  // it; the weak capture lets the screen go before the queued update runs.
  std::weak_ptr<NoiseUIViewController> weak =
      std::static_pointer_cast<NoiseUIViewController>(shared_from_this());
  foundation::MainLoop::main().async([weak, playing = isPlaying_] {
    if (auto self = weak.lock()) self->showControls(playing);
  });
}

void NoiseUIViewController::showControls(bool playing) {
  if (auto image = imagePlay.lock()) {
    image->setImage(ui::Image::named(playing ? kPlayingImage : kStoppedImage));
  }
  for (const auto& weak : sliders()) {
    if (auto slider = weak.lock()) slider->setEnabled(playing);
  }
}

}  // namespace corvane::app
