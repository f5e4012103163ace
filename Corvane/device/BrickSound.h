#pragma once

#include <functional>

namespace corvane::app {

// The game pad's sound: every playing sound stops, the sound player is switched on (it keeps
// that switch in the standard defaults), the audio session's category becomes playback
// (a failure is ignored) and the bundle sound "brick" plays once. Main thread.
class BrickSound {
 public:
  static void play();
  // Tests: replaces what play() does (empty restores it).
  static void setPlayerForTesting(std::function<void()> player);
};

}  // namespace corvane::app
