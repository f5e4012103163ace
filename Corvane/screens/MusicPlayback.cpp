#include "Corvane/screens/MusicPlayback.h"

#include <string>

#include "platform/audio/SoundPlayer.h"

namespace corvane::app {

void MusicPlayback::play(std::string_view version) {
  auto& player = audio::SoundPlayer::shared();
  player.postStopNotification();
  player.setEnabled(true);
  (void)player.setCategory(audio::AudioCategory::Playback);
  // The name is kept whole: "bgm300.2" has a dot of its own.
  (void)player.play("bgm" + std::string(version), "mp3", -1);
}

void MusicPlayback::stop() {
  auto& player = audio::SoundPlayer::shared();
  if (player.isEnabled()) player.postStopNotification();
}

}  // namespace corvane::app
