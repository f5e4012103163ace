/*
 * Implements the process-wide sound player. A function-local static instance holds the lazily
 * opened back end, the bundle sounds kept for the rest of the process, and weak references to
 * every live Sound registered through track(). play() by name resolves the bundle path, and
 * playFile() then makes or reuses the kept Sound and plays it; the enable switch is read from the
 * standard defaults on every play. postStopNotification() stops each sound still alive. A reset
 * hook registered with the SingletonRegistry clears this state between tests.
 */
#include "platform/audio/SoundPlayer.h"

#include <algorithm>
#include <string>

#include "platform/audio/MixerAudioBackend.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/SingletonRegistry.h"
#include "platform/foundation/UserDefaults.h"

namespace corvane::audio {

SoundPlayer& SoundPlayer::shared() {
  static SoundPlayer player;
  return player;
}

bool SoundPlayer::isEnabled() const {
  // An unset key reads as on, so the player is enabled until setEnabled(false) has been stored.
  return foundation::UserDefaults::standard()->boolean(kEnabledKey).value_or(true);
}

void SoundPlayer::setEnabled(bool enabled) {
  foundation::UserDefaults::standard()->set(kEnabledKey, enabled);
}

foundation::Status SoundPlayer::setCategory(AudioCategory category) {
  return AudioSession::sharedInstance().setCategory(category);
}

void SoundPlayer::postStopNotification() {
  ++stopNotifications_;
  // Stopping queues completions and touches no list here, but a sound may die meanwhile: work
  // on strong references taken first.
  std::vector<std::shared_ptr<Sound>> live;
  for (const auto& weak : sounds_) {
    if (auto sound = weak.lock()) live.push_back(std::move(sound));
  }
  for (const auto& sound : live) sound->stop();
}

std::optional<std::filesystem::path> SoundPlayer::pathForResource(std::string_view name,
                                                                  std::string_view ext) {
  // An empty name gives no path rather than a path to the folder itself.
  if (name.empty()) return std::nullopt;
  return foundation::Bundle::main().pathForResource(
      std::string(kResourceFolder) + "/" + std::string(name), ext);
}

bool SoundPlayer::play(std::string_view name, std::string_view ext, int loops,
                       Sound::Completion completion) {
  auto path = pathForResource(name, ext);
  return path && playFile(*path, loops, std::move(completion));
}

bool SoundPlayer::play(std::string_view fileName, int loops, Sound::Completion completion) {
  // A trailing dot ("beep.") splits into name "beep" and an empty extension, the same extension a
  // name with no dot gets.
  const auto dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return play(fileName, "", loops, std::move(completion));
  return play(fileName.substr(0, dot), fileName.substr(dot + 1), loops, std::move(completion));
}

bool SoundPlayer::playFile(const std::filesystem::path& file, int loops,
                           Sound::Completion completion) {
  // Checked before any Sound is made, so a switched-off player neither decodes nor keeps the file.
  if (!isEnabled()) return false;
  // operator[] inserts an empty slot for a new path; erasing it after a failed make keeps the map
  // holding only made sounds.
  auto& kept = kept_[file];
  if (!kept) kept = Sound::make(file, backend());
  if (!kept) {
    kept_.erase(file);
    return false;
  }
  return kept->play(loops, std::move(completion));
}

std::shared_ptr<AudioBackend> SoundPlayer::backend() {
  // backendTried_ makes the open happen at most once: after a failure every later call returns
  // nullptr without retrying or printing again, until setBackend or resetForTesting.
  if (!backend_ && !backendTried_) {
    backendTried_ = true;
    auto mixer = MixerAudioBackend::open();
    if (mixer) {
      backend_ = *mixer;
    } else {
      foundation::Console::print("Sound: no audio output (" + mixer.error().message + ")");
    }
  }
  return backend_;
}

void SoundPlayer::setBackend(std::shared_ptr<AudioBackend> backend) {
  backend_ = std::move(backend);
  // Marking it tried stops backend() from opening the mixer in place of an explicit nullptr.
  backendTried_ = true;
}

void SoundPlayer::track(const std::shared_ptr<Sound>& sound) {
  // Expired entries are pruned on each registration, so the list grows only with sounds still
  // alive.
  std::erase_if(sounds_, [](const std::weak_ptr<Sound>& weak) { return weak.expired(); });
  sounds_.push_back(sound);
}

void SoundPlayer::resetForTesting() {
  // The kept sounds stop as they go; their completions are dropped with the loop's work.
  kept_.clear();
  sounds_.clear();
  backend_.reset();
  // With the flag false again, the next backend() call opens the mixer afresh.
  backendTried_ = false;
  stopNotifications_ = 0;
}

namespace {
// Tests begin from the state of a fresh process (see SingletonRegistry).
[[maybe_unused]] const bool kSoundPlayerResetRegistered = foundation::SingletonRegistry::add(
    "SoundPlayer", [] { SoundPlayer::shared().resetForTesting(); });
}  // namespace

}  // namespace corvane::audio
