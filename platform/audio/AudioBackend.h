#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/base/Result.h"

namespace corvane::audio {

// Decoded sound data, ready to play; made by an AudioBackend and played only by it.
class AudioClip {
 public:
  virtual ~AudioClip() = default;
  virtual double durationSeconds() const = 0;
};

// What actually makes the sound: decodes files into clips and plays clips on voices. A voice is
// one playing clip; many voices sound together. Sound and SoundPlayer sit on top of this; the
// mixer back end plays through the desktop's audio (or a silent output), the fake one records.
//
// start(), setVolume() and stop() are called on the main thread. `finished` may run on any
// thread (the audio thread of a real back end); callers hop to the main queue themselves.
class AudioBackend {
 public:
  using VoiceId = std::uint64_t;
  using Finished = std::function<void()>;

  virtual ~AudioBackend() = default;

  // Reads and decodes the whole file. NotFound for a missing file, InvalidInput for one that
  // does not decode.
  virtual foundation::Result<std::shared_ptr<const AudioClip>> load(
      const std::filesystem::path& file) = 0;
  // Plays `clip` from its start at `volume` (0 to 1), `loops` more times after the first
  // (-1: without end). `finished` runs once when the voice ends by itself, never after stop().
  // Unavailable when no voice is free.
  virtual foundation::Result<VoiceId> start(const std::shared_ptr<const AudioClip>& clip, int loops,
                                            float volume, Finished finished) = 0;
  virtual void setVolume(VoiceId voice, float volume) = 0;
  // Silences the voice at once; unknown or ended voices are ignored.
  virtual void stop(VoiceId voice) = 0;
};

}  // namespace corvane::audio
