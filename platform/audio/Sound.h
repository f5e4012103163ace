#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace corvane::audio {

// One sound made from an audio file, with a few players so that it can sound several times at
// once (a second play() while the first still runs starts the next player). Whoever makes it
// owns it: a screen for its own sounds, the SoundPlayer for the bundle sounds it plays. Releasing
// the sound stops it. Every live sound stops when the SoundPlayer posts its stop notification.
// Main thread only.
class Sound : public std::enable_shared_from_this<Sound> {
 public:
  // Runs once per play() that started, later, on the main queue: with true when the sound
  // played to its end (after its loops), with false when it was stopped first (stop(), the
  // stop notification, or the sound released).
  using Completion = std::function<void(bool finished)>;
  static constexpr int kDefaultPlayerCount = 5;

  // Reads and decodes `file` with the SoundPlayer's back end (or `backend`); nullptr when the
  // file is missing or does not decode.
  static std::shared_ptr<Sound> make(const std::filesystem::path& file,
                                     int playerCount = kDefaultPlayerCount);
  static std::shared_ptr<Sound> make(const std::filesystem::path& file,
                                     std::shared_ptr<AudioBackend> backend,
                                     int playerCount = kDefaultPlayerCount);
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // Plays from the start on a free player (when all are busy, the one started first begins
  // again), repeating `loops` more times (-1: until stopped). False, with nothing played and no
  // completion, when the SoundPlayer is switched off or the back end cannot start a voice.
  bool play(int loops = 0, Completion completion = {});
  // Stops every player of this sound.
  void stop();
  bool isPlaying() const;

  // The volume of every player, 0 to 1 (clamped); 1 by default. Takes effect at once, also on
  // players that are sounding.
  float volume() const { return volume_; }
  void setVolume(float volume);

  const std::filesystem::path& file() const { return file_; }
  double durationSeconds() const { return clip_->durationSeconds(); }

 private:
  struct Player {
    std::optional<AudioBackend::VoiceId> voice;
    std::uint64_t playToken = 0;  // tells a finish of this play from one of an earlier play
    std::uint64_t startOrder = 0;
    Completion completion;
  };
  Sound(std::filesystem::path file, std::shared_ptr<AudioBackend> backend,
        std::shared_ptr<const AudioClip> clip, int playerCount);
  void playerFinished(std::size_t index, std::uint64_t token);
  // Silences the player and queues its completion with false.
  void stopPlayer(Player& player);

  std::filesystem::path file_;
  std::shared_ptr<AudioBackend> backend_;
  std::shared_ptr<const AudioClip> clip_;
  std::vector<Player> players_;
  float volume_ = 1.0f;
  std::uint64_t nextToken_ = 0;
};

}  // namespace corvane::audio
