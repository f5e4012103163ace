#pragma once

#include <mutex>
#include <optional>

#include "platform/base/Result.h"

namespace corvane::audio {

enum class AudioCategory { SoloAmbient, Ambient, Playback };

// The process's audio session: whether it is active and its category. Either call may fail
// (a test injects the failure); a failed call changes nothing. Thread-safe.
class AudioSession {
 public:
  static AudioSession& sharedInstance();

  foundation::Status setActive(bool active);
  foundation::Status setCategory(AudioCategory category);

  bool isActive() const;
  AudioCategory category() const;

  // Tests: every later setActive / setCategory fails with `error` until cleared with nullopt.
  void setActiveFailure(std::optional<foundation::Error> error);
  void setCategoryFailure(std::optional<foundation::Error> error);
  // Tests: back to inactive, solo ambient, no failures.
  void resetForTesting();

 private:
  AudioSession() = default;

  mutable std::mutex mutex_;
  bool active_ = false;
  AudioCategory category_ = AudioCategory::SoloAmbient;
  std::optional<foundation::Error> activeFailure_;
  std::optional<foundation::Error> categoryFailure_;
};

}  // namespace corvane::audio
