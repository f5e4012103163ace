#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/audio/AudioBackend.h"

namespace corvane::audio {

// Plays through SDL2_mixer over SDL's audio output: 44.1 kHz, 16-bit stereo, 32 voices. Files
// (MP3, WAV, Ogg...) are decoded whole when loaded.
//
// The output is the desktop's (PulseAudio, ALSA...) or, where there is none, SDL's silent
// "dummy" output, which still mixes in real time; a named driver ("dummy", "disk") can be asked
// for. Every mixed buffer is counted, and so is every buffer that carried sound, so a program
// or a test can tell that samples were really produced whatever the output.
//
// SDL_mixer is one per process, and so is this back end: a second open() fails while the first
// lives. Voices are started and stopped on the main thread; the mixer runs on SDL's audio
// thread, which reports ended voices and counts buffers.
class MixerAudioBackend final : public AudioBackend,
                                public std::enable_shared_from_this<MixerAudioBackend> {
 public:
  struct Options {
    // SDL audio driver to use; nullopt: CORVANE_AUDIO_DRIVER, else SDL's choice, falling back
    // to "dummy" when that cannot open.
    std::optional<std::string> driver;
    int frequency = 44100;
    int bufferFrames = 1024;
  };

  // Unavailable when no output opens or a mixer is open already.
  static foundation::Result<std::shared_ptr<MixerAudioBackend>> open(Options options);
  static foundation::Result<std::shared_ptr<MixerAudioBackend>> open() { return open(Options{}); }
  ~MixerAudioBackend() override;
  MixerAudioBackend(const MixerAudioBackend&) = delete;
  MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

  foundation::Result<std::shared_ptr<const AudioClip>> load(
      const std::filesystem::path& file) override;
  foundation::Result<VoiceId> start(const std::shared_ptr<const AudioClip>& clip, int loops,
                                    float volume, Finished finished) override;
  void setVolume(VoiceId voice, float volume) override;
  void stop(VoiceId voice) override;

  // The SDL driver in use ("pulseaudio", "alsa", "dummy"...).
  const std::string& driverName() const { return driver_; }
  int frequency() const { return frequency_; }

  // Output frames mixed since open, and those in buffers that were not pure silence.
  struct Counts {
    std::uint64_t mixedFrames = 0;
    std::uint64_t audibleFrames = 0;
  };
  Counts counts() const;
  // Blocks until `done(counts)` holds or `timeoutSeconds` pass (steady time); whether it held.
  // For tests and measurements of the output, which runs on its own clock.
  bool waitForCounts(const std::function<bool(const Counts&)>& done, double timeoutSeconds) const;

 private:
  struct Voice {
    VoiceId id = 0;
    Finished finished;
  };
  MixerAudioBackend() = default;
  static void channelDone(int channel);
  static void postMix(void* self, std::uint8_t* stream, int length);
  void voiceEnded(int channel);
  void mixed(const std::uint8_t* stream, int length);

  std::string driver_;
  int frequency_ = 0;
  int channelCount_ = 0;
  // Channel -> the voice it plays. Guarded by mutex_, which is never held while calling into
  // SDL_mixer (the mixer calls back with its own lock held).
  mutable std::mutex mutex_;
  mutable std::condition_variable countsChanged_;
  std::map<int, Voice> voices_;
  VoiceId nextVoice_ = 0;
  Counts counts_;
};

}  // namespace corvane::audio
