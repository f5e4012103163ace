#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "platform/audio/AudioBackend.h"

namespace corvane::audio {

// A back end that plays nothing and records everything, for tests of code that plays sounds.
// A file loads when it exists and was not marked broken; every clip lasts `clipSeconds`.
// finish() ends a voice as if it had played out. Main thread only.
class FakeAudioBackend final : public AudioBackend {
 public:
  struct Voice {
    AudioBackend::VoiceId id = 0;
    std::filesystem::path file;
    int loops = 0;
    float volume = 1.0f;
    bool playing = true;
  };

  foundation::Result<std::shared_ptr<const AudioClip>> load(
      const std::filesystem::path& file) override;
  foundation::Result<VoiceId> start(const std::shared_ptr<const AudioClip>& clip, int loops,
                                    float volume, Finished finished) override;
  void setVolume(VoiceId voice, float volume) override;
  void stop(VoiceId voice) override;

  // Loading `file` fails as a file that does not decode.
  void markBroken(const std::filesystem::path& file) { broken_.insert(file); }
  // Every start() fails (no free voice) while set.
  void setStartFails(bool fails) { startFails_ = fails; }
  void setClipSeconds(double seconds) { clipSeconds_ = seconds; }
  // Ends a playing voice by itself, calling its `finished` here.
  void finish(VoiceId voice);

  // Every voice started, in order, with its latest state.
  const std::vector<Voice>& voices() const { return voices_; }
  const Voice* voice(VoiceId id) const;
  // The files of the voices playing now, in start order.
  std::vector<std::filesystem::path> playingFiles() const;
  std::size_t loadCount() const { return loads_; }

 private:
  Voice* find(VoiceId id);

  std::vector<Voice> voices_;
  std::map<VoiceId, Finished> finished_;
  std::set<std::filesystem::path> broken_;
  bool startFails_ = false;
  double clipSeconds_ = 1.0;
  std::size_t loads_ = 0;
};

}  // namespace corvane::audio
