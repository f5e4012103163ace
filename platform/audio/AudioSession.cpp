/*
 * Keeps the process's audio session state in one instance made on first use, with one mutex that
 * every accessor takes. Each setter checks its injected failure first and returns that error
 * without touching state, so a failing call leaves the active flag and category as they were. The
 * SingletonRegistry entry below puts both back to their defaults for tests.
 */
#include "platform/audio/AudioSession.h"

#include "platform/foundation/SingletonRegistry.h"

namespace corvane::audio {

// A function-local static is built on its first call, so the registration below can reach it
// whatever order static initialisation takes.
AudioSession& AudioSession::sharedInstance() {
  static AudioSession session;
  return session;
}

foundation::Status AudioSession::setActive(bool active) {
  std::lock_guard lock(mutex_);
  if (activeFailure_) return *activeFailure_;
  active_ = active;
  return foundation::ok();
}

foundation::Status AudioSession::setCategory(AudioCategory category) {
  std::lock_guard lock(mutex_);
  if (categoryFailure_) return *categoryFailure_;
  category_ = category;
  return foundation::ok();
}

bool AudioSession::isActive() const {
  std::lock_guard lock(mutex_);
  return active_;
}

AudioCategory AudioSession::category() const {
  std::lock_guard lock(mutex_);
  return category_;
}

void AudioSession::setActiveFailure(std::optional<foundation::Error> error) {
  std::lock_guard lock(mutex_);
  activeFailure_ = std::move(error);
}

void AudioSession::setCategoryFailure(std::optional<foundation::Error> error) {
  std::lock_guard lock(mutex_);
  categoryFailure_ = std::move(error);
}

void AudioSession::resetForTesting() {
  std::lock_guard lock(mutex_);
  active_ = false;
  category_ = AudioCategory::SoloAmbient;
  activeFailure_.reset();
  categoryFailure_.reset();
}

namespace {
// Tests begin from the state of a fresh process (see SingletonRegistry).
[[maybe_unused]] const bool kAudioSessionResetRegistered = foundation::SingletonRegistry::add(
    "AudioSession", [] { AudioSession::sharedInstance().resetForTesting(); });
}  // namespace

}  // namespace corvane::audio
