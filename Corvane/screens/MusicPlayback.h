#pragma once

#include <string_view>

namespace corvane::app {

// The background music of the About screen and the music page: one track at a time, through
// the sound player, outliving the screen that started it. Main thread.
class MusicPlayback {
 public:
  // Stops every sound (the stop notification), switches the sound player on (persisted), sets
  // the playback category (a failure is ignored) and plays the bundle file "bgm<version>.mp3"
  // looping until stopped. A missing file plays nothing; the rest has happened.
  static void play(std::string_view version);
  // Posts the stop notification when the sound player is on; changes nothing else.
  static void stop();
};

}  // namespace corvane::app
