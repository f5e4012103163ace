#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioSession.h"
#include "platform/audio/Sound.h"
#include "platform/base/Result.h"

namespace corvane::audio {

// The process's sound player: the back end every Sound plays through, the global enable switch,
// the stop notification that silences every sound, and the bundle sounds it plays and keeps.
//
// The switch is kept in the standard defaults under kEnabledKey (on until first switched
// off); while it is off, play() of any sound does nothing. Bundle sounds live in the bundle's
// "sounds" folder.
//
// The back end is opened on first use: the mixer on the desktop's audio output, or on a silent
// output when there is none (CORVANE_AUDIO_DRIVER names an output to use instead: "dummy",
// "disk"). When not even that opens, sounds cannot be made and every play fails quietly.
// Main thread only.
class SoundPlayer {
 public:
  static constexpr std::string_view kEnabledKey = "SoundPlayerEnabled";
  static constexpr std::string_view kResourceFolder = "sounds";

  static SoundPlayer& shared();

  bool isEnabled() const;
  // Persists the switch. Switching off does not stop what plays; post the stop notification.
  void setEnabled(bool enabled);

  // Sets the audio session's category (the failure is the caller's to ignore).
  foundation::Status setCategory(AudioCategory category);

  // Posts the stop notification: every live sound stops at once; their completions follow on
  // the main queue.
  void postStopNotification();
  std::size_t stopNotificationCount() const { return stopNotifications_; }

  // The bundle file "sounds/<name>.<ext>"; the name is taken whole, dots and all ("bgm300.2").
  static std::optional<std::filesystem::path> pathForResource(std::string_view name,
                                                              std::string_view ext);
  // Plays the bundle sound `name`.`ext` and keeps its Sound for the rest of the process, so it
  // outlives whoever asked. False when the player is off or the file is missing or broken.
  bool play(std::string_view name, std::string_view ext, int loops = 0,
            Sound::Completion completion = {});
  // The same with the file name in one piece ("bgm300.2.mp3": the extension follows the last
  // dot).
  bool play(std::string_view fileName, int loops = 0, Sound::Completion completion = {});
  // The same for any file.
  bool playFile(const std::filesystem::path& file, int loops = 0,
                Sound::Completion completion = {});

  // The back end, opened on first use; nullptr when none could be opened.
  std::shared_ptr<AudioBackend> backend();
  // Programs and tests: play through `backend` from now on (sounds made earlier keep theirs).
  void setBackend(std::shared_ptr<AudioBackend> backend);

  // Tests: no back end, no kept or live sounds, no counts (the stored switch stays).
  void resetForTesting();

 private:
  friend class Sound;
  SoundPlayer() = default;
  void track(const std::shared_ptr<Sound>& sound);

  std::shared_ptr<AudioBackend> backend_;
  bool backendTried_ = false;
  std::vector<std::weak_ptr<Sound>> sounds_;
  std::map<std::filesystem::path, std::shared_ptr<Sound>> kept_;
  std::size_t stopNotifications_ = 0;
};

}  // namespace corvane::audio
