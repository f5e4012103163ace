#include "Corvane/device/BrickSound.h"

#include "platform/system/AudioSession.h"

namespace corvane::app {

namespace {
std::function<void()>& replacement() {
  static std::function<void()> player;
  return player;
}
}  // namespace

void BrickSound::play() {
  if (replacement()) {
    replacement()();
    return;
  }
  // The sound player's own steps (stop all, switch on, play "brick") join here once the
  // player is part of the platform.
  (void)system::AudioSession::sharedInstance().setCategory(system::AudioCategory::Playback);
}

void BrickSound::setPlayerForTesting(std::function<void()> player) {
  replacement() = std::move(player);
}

}  // namespace corvane::app
