#include "platform/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/foundation/LazyLibrary.h"

namespace corvane::audio {
namespace {

// SDL_mixer, and SDL through it, are loaded when the first sound is played: a run without
// sound never loads them, nor the decoders and sound-system libraries they bring.
foundation::LazyLibrary& mixerLibrary() {
  static foundation::LazyLibrary library("libSDL2_mixer-2.0.so.0");
  return library;
}
#define LAZY_MIXER(name) CORVANE_LAZY_FUNCTION(mixerLibrary(), name)

constexpr int kOutputChannels = 2;
constexpr int kBytesPerFrame = kOutputChannels * 2;  // 16-bit samples
constexpr int kVoiceCount = 32;

// The one open back end: SDL_mixer's callbacks carry no context of their own.
std::atomic<MixerAudioBackend*> gOpenBackend{nullptr};
std::atomic<bool> gMixerOpen{false};

struct ChunkDeleter {
  void operator()(Mix_Chunk* chunk) const { LAZY_MIXER(Mix_FreeChunk)(chunk); }
};

// A decoded file, in the mixer's output format. Holds the back end so that the mixer outlives
// every chunk it may still play.
class MixerClip final : public AudioClip {
 public:
  MixerClip(std::shared_ptr<const MixerAudioBackend> backend, Mix_Chunk* chunk)
      : backend_(std::move(backend)), chunk_(chunk) {}
  ~MixerClip() override {
    // Freeing a chunk halts whatever still plays it; release it before the back end.
    chunk_.reset();
  }
  double durationSeconds() const override {
    return static_cast<double>(chunk_->alen) / kBytesPerFrame / backend_->frequency();
  }
  Mix_Chunk* chunk() const { return chunk_.get(); }

 private:
  std::shared_ptr<const MixerAudioBackend> backend_;
  std::unique_ptr<Mix_Chunk, ChunkDeleter> chunk_;
};

int mixerVolume(float volume) {
  if (!(volume > 0)) return 0;
  return static_cast<int>(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}

// Opens SDL's audio and the mixer on `driver` (nullptr: SDL's own choice); the error text when
// it cannot.
std::optional<std::string> openOutput(const char* driver, int frequency, int bufferFrames) {
  if (driver) LAZY_MIXER(SDL_SetHintWithPriority)(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  const int initialised = LAZY_MIXER(SDL_InitSubSystem)(SDL_INIT_AUDIO);
  if (driver) LAZY_MIXER(SDL_ResetHint)(SDL_HINT_AUDIODRIVER);
  if (initialised != 0) return std::string(LAZY_MIXER(SDL_GetError)());
  if (LAZY_MIXER(Mix_OpenAudioDevice)(frequency, AUDIO_S16SYS, kOutputChannels, bufferFrames,
                                      nullptr, 0) != 0) {
    std::string error = LAZY_MIXER(SDL_GetError)();
    LAZY_MIXER(SDL_QuitSubSystem)(SDL_INIT_AUDIO);
    return error;
  }
  return std::nullopt;
}

}  // namespace

foundation::Result<std::shared_ptr<MixerAudioBackend>> MixerAudioBackend::open(Options options) {
  if (const std::string& why = mixerLibrary().load(); !why.empty()) {
    return foundation::makeError(foundation::ErrorKind::Unavailable, why);
  }
  if (gMixerOpen.exchange(true)) {
    return foundation::makeError(foundation::ErrorKind::Unavailable, "the mixer is open already");
  }
  std::vector<const char*> drivers;
  const char* fromEnvironment = std::getenv("CORVANE_AUDIO_DRIVER");
  if (options.driver) {
    drivers.push_back(options.driver->c_str());
  } else if (fromEnvironment && *fromEnvironment) {
    drivers.push_back(fromEnvironment);
  } else {
    drivers.push_back(nullptr);
  }
  // Without a sound card or a sound server, play to the silent output: sounds still mix.
  if (!drivers.front() || std::strcmp(drivers.front(), "dummy") != 0) drivers.push_back("dummy");

  std::string errors;
  bool opened = false;
  for (const char* driver : drivers) {
    auto error = openOutput(driver, options.frequency, options.bufferFrames);
    if (!error) {
      opened = true;
      break;
    }
    errors +=
        (errors.empty() ? "" : "; ") + std::string(driver ? driver : "default") + ": " + *error;
  }
  if (!opened) {
    gMixerOpen = false;
    return foundation::makeError(foundation::ErrorKind::Unavailable, errors);
  }

  std::shared_ptr<MixerAudioBackend> backend(new MixerAudioBackend());
  const char* current = LAZY_MIXER(SDL_GetCurrentAudioDriver)();
  backend->driver_ = current ? current : "";
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  LAZY_MIXER(Mix_QuerySpec)(&frequency, &format, &channels);
  backend->frequency_ = frequency;
  // MP3 support loads its decoder on demand; a failure shows when such a file is loaded.
  LAZY_MIXER(Mix_Init)(MIX_INIT_MP3);
  backend->channelCount_ = LAZY_MIXER(Mix_AllocateChannels)(kVoiceCount);
  gOpenBackend = backend.get();
  LAZY_MIXER(Mix_ChannelFinished)(&MixerAudioBackend::channelDone);
  LAZY_MIXER(Mix_SetPostMix)(&MixerAudioBackend::postMix, backend.get());
  return backend;
}

MixerAudioBackend::~MixerAudioBackend() {
  LAZY_MIXER(Mix_SetPostMix)(nullptr, nullptr);
  LAZY_MIXER(Mix_ChannelFinished)(nullptr);
  LAZY_MIXER(Mix_HaltChannel)(-1);
  gOpenBackend = nullptr;
  LAZY_MIXER(Mix_CloseAudio)();
  LAZY_MIXER(Mix_Quit)();
  LAZY_MIXER(SDL_QuitSubSystem)(SDL_INIT_AUDIO);
  gMixerOpen = false;
}

foundation::Result<std::shared_ptr<const AudioClip>> MixerAudioBackend::load(
    const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    return foundation::makeError(foundation::ErrorKind::NotFound,
                                 "no sound file " + file.filename().string());
  }
  Mix_Chunk* chunk = LAZY_MIXER(Mix_LoadWAV)(file.c_str());
  if (!chunk) {
    return foundation::makeError(
        foundation::ErrorKind::InvalidInput,
        "cannot decode " + file.filename().string() + ": " + LAZY_MIXER(SDL_GetError)());
  }
  return std::shared_ptr<const AudioClip>(std::make_shared<MixerClip>(shared_from_this(), chunk));
}

foundation::Result<AudioBackend::VoiceId> MixerAudioBackend::start(
    const std::shared_ptr<const AudioClip>& clip, int loops, float volume, Finished finished) {
  const auto* mixerClip = dynamic_cast<const MixerClip*>(clip.get());
  if (!mixerClip) {
    return foundation::makeError(foundation::ErrorKind::InvalidInput,
                                 "the clip was not made by this mixer");
  }
  int channel = -1;
  VoiceId id = 0;
  {
    // The voice is known before the channel starts, so that even a very short sound that ends
    // at once reports its end.
    std::lock_guard lock(mutex_);
    for (int c = 0; c < channelCount_; ++c) {
      if (!voices_.contains(c)) {
        channel = c;
        break;
      }
    }
    if (channel < 0) {
      return foundation::makeError(foundation::ErrorKind::Unavailable, "every voice is busy");
    }
    id = ++nextVoice_;
    voices_[channel] = Voice{id, std::move(finished)};
  }
  LAZY_MIXER(Mix_Volume)(channel, mixerVolume(volume));
  if (LAZY_MIXER(Mix_PlayChannel)(channel, mixerClip->chunk(), loops) < 0) {
    std::string error = LAZY_MIXER(SDL_GetError)();
    std::lock_guard lock(mutex_);
    voices_.erase(channel);
    return foundation::makeError(foundation::ErrorKind::Unavailable, error);
  }
  return id;
}

void MixerAudioBackend::setVolume(VoiceId voice, float volume) {
  int channel = -1;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [c, v] : voices_) {
      if (v.id == voice) channel = c;
    }
  }
  if (channel >= 0) LAZY_MIXER(Mix_Volume)(channel, mixerVolume(volume));
}

void MixerAudioBackend::stop(VoiceId voice) {
  int channel = -1;
  {
    // Forget the voice first: halting reports the channel as done, and that is no natural end.
    std::lock_guard lock(mutex_);
    for (auto it = voices_.begin(); it != voices_.end(); ++it) {
      if (it->second.id == voice) {
        channel = it->first;
        voices_.erase(it);
        break;
      }
    }
  }
  if (channel >= 0) LAZY_MIXER(Mix_HaltChannel)(channel);
}

void MixerAudioBackend::channelDone(int channel) {
  if (auto* backend = gOpenBackend.load()) backend->voiceEnded(channel);
}

void MixerAudioBackend::voiceEnded(int channel) {
  Finished finished;
  {
    std::lock_guard lock(mutex_);
    auto it = voices_.find(channel);
    if (it == voices_.end()) return;
    finished = std::move(it->second.finished);
    voices_.erase(it);
  }
  if (finished) finished();
}

void MixerAudioBackend::postMix(void* self, std::uint8_t* stream, int length) {
  static_cast<MixerAudioBackend*>(self)->mixed(stream, length);
}

void MixerAudioBackend::mixed(const std::uint8_t* stream, int length) {
  const auto frames = static_cast<std::uint64_t>(length / kBytesPerFrame);
  bool audible = false;
  for (int i = 0; i < length && !audible; ++i) audible = stream[i] != 0;
  {
    std::lock_guard lock(mutex_);
    counts_.mixedFrames += frames;
    if (audible) counts_.audibleFrames += frames;
  }
  countsChanged_.notify_all();
}

MixerAudioBackend::Counts MixerAudioBackend::counts() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

bool MixerAudioBackend::waitForCounts(const std::function<bool(const Counts&)>& done,
                                      double timeoutSeconds) const {
  std::unique_lock lock(mutex_);
  return countsChanged_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                 [&] { return done(counts_); });
}

}  // namespace corvane::audio
