/*
 * Implements the recording fake back end. A clip remembers its file and a fixed length. Voices are
 * appended to a vector and never removed, and each voice's finished callback stays in a map until
 * stop() drops it or finish() takes it and runs it. A voice's id is its vector position plus one,
 * which is how find() and voice() look it up.
 */
#include "platform/audio/FakeAudioBackend.h"

#include <algorithm>

namespace corvane::audio {
namespace {

class FakeClip final : public AudioClip {
 public:
  FakeClip(std::filesystem::path file, double seconds)
      : file_(std::move(file)), seconds_(seconds) {}
  double durationSeconds() const override { return seconds_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
  double seconds_;
};

}  // namespace

foundation::Result<std::shared_ptr<const AudioClip>> FakeAudioBackend::load(
    const std::filesystem::path& file) {
  // Counted before any check, so missing and broken files count as loads too.
  ++loads_;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    return foundation::makeError(foundation::ErrorKind::NotFound, "no sound file");
  }
  if (broken_.contains(file)) {
    return foundation::makeError(foundation::ErrorKind::InvalidInput, "cannot decode");
  }
  return std::shared_ptr<const AudioClip>(std::make_shared<FakeClip>(file, clipSeconds_));
}

foundation::Result<AudioBackend::VoiceId> FakeAudioBackend::start(
    const std::shared_ptr<const AudioClip>& clip, int loops, float volume, Finished finished) {
  const auto* fake = dynamic_cast<const FakeClip*>(clip.get());
  // Only clips made here carry a file to record; a clip from another back end is refused before
  // startFails_ is even looked at.
  if (!fake) return foundation::makeError(foundation::ErrorKind::InvalidInput, "foreign clip");
  if (startFails_) return foundation::makeError(foundation::ErrorKind::Unavailable, "no voice");
  // Ids follow the vector: the third successful start gets id 3, stored at index 2. A failed start
  // adds nothing, so ids stay dense.
  const VoiceId id = voices_.size() + 1;
  voices_.push_back(Voice{id, fake->file(), loops, volume, true});
  finished_[id] = std::move(finished);
  return id;
}

FakeAudioBackend::Voice* FakeAudioBackend::find(VoiceId id) {
  return id >= 1 && id <= voices_.size() ? &voices_[id - 1] : nullptr;
}

const FakeAudioBackend::Voice* FakeAudioBackend::voice(VoiceId id) const {
  return id >= 1 && id <= voices_.size() ? &voices_[id - 1] : nullptr;
}

void FakeAudioBackend::setVolume(VoiceId id, float volume) {
  if (auto* v = find(id); v && v->playing) v->volume = volume;
}

void FakeAudioBackend::stop(VoiceId id) {
  if (auto* v = find(id)) v->playing = false;
  // The callback is erased even for an unknown id, so a stopped voice never reports an end.
  finished_.erase(id);
}

void FakeAudioBackend::finish(VoiceId id) {
  auto* v = find(id);
  if (!v || !v->playing) return;
  v->playing = false;
  // The callback is taken out and its entry erased before it runs, so a callback that stops or
  // starts voices finds no stale entry.
  auto finished = std::move(finished_[id]);
  finished_.erase(id);
  if (finished) finished();
}

std::vector<std::filesystem::path> FakeAudioBackend::playingFiles() const {
  std::vector<std::filesystem::path> files;
  for (const auto& v : voices_) {
    if (v.playing) files.push_back(v.file);
  }
  return files;
}

}  // namespace corvane::audio
