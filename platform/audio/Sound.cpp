/*
 * Loads one clip once and plays it on a fixed number of players, each holding at most one back-end
 * voice. play() takes a free player or, when all are busy, stops the one started longest ago. Each
 * start gets a fresh token, and the back end's finish is posted to the main queue and accepted
 * only while that player still holds the same token and the Sound still lives. Completions get
 * true for a natural end and false for a stop.
 */
#include "platform/audio/Sound.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/SoundPlayer.h"
#include "platform/foundation/MainLoop.h"

namespace corvane::audio {

std::shared_ptr<Sound> Sound::make(const std::filesystem::path& file, int playerCount) {
  return make(file, SoundPlayer::shared().backend(), playerCount);
}

std::shared_ptr<Sound> Sound::make(const std::filesystem::path& file,
                                   std::shared_ptr<AudioBackend> backend, int playerCount) {
  // A null back end, fewer than one player, or a file that fails to load gives nullptr; with
  // playerCount 3, three plays can overlap.
  if (!backend || playerCount < 1) return nullptr;
  auto clip = backend->load(file);
  if (!clip) return nullptr;
  std::shared_ptr<Sound> sound(new Sound(file, std::move(backend), *clip, playerCount));
  SoundPlayer::shared().track(sound);
  return sound;
}

Sound::Sound(std::filesystem::path file, std::shared_ptr<AudioBackend> backend,
             std::shared_ptr<const AudioClip> clip, int playerCount)
    : file_(std::move(file)),
      backend_(std::move(backend)),
      clip_(std::move(clip)),
      players_(static_cast<std::size_t>(playerCount)) {}

Sound::~Sound() {
  for (auto& player : players_) stopPlayer(player);
}

bool Sound::play(int loops, Completion completion) {
  if (!SoundPlayer::shared().isEnabled()) return false;
  auto free =
      std::find_if(players_.begin(), players_.end(), [](const Player& p) { return !p.voice; });
  if (free == players_.end()) {
    // With both players busy under start tokens 4 and 7, a new play stops the one started with 4
    // and reuses it.
    free = std::min_element(players_.begin(), players_.end(), [](const Player& a, const Player& b) {
      return a.startOrder < b.startOrder;
    });
    stopPlayer(*free);
  }
  const std::size_t index = static_cast<std::size_t>(free - players_.begin());
  const std::uint64_t token = ++nextToken_;
  // The back end may finish the voice on its own thread; the finish is handled on the main
  // queue, and only when the player still plays this very play.
  std::weak_ptr<Sound> weak = weak_from_this();
  // Loop counts below -1 become -1, playing without end.
  auto voice = backend_->start(clip_, std::max(loops, -1), volume_, [weak, index, token] {
    foundation::MainLoop::main().async([weak, index, token] {
      if (auto sound = weak.lock()) sound->playerFinished(index, token);
    });
  });
  if (!voice) return false;
  Player& player = players_[index];
  player.voice = *voice;
  player.playToken = token;
  player.startOrder = token;
  player.completion = std::move(completion);
  return true;
}

void Sound::playerFinished(std::size_t index, std::uint64_t token) {
  Player& player = players_[index];
  if (!player.voice || player.playToken != token) return;
  player.voice.reset();
  // Already on the main queue, a turn after the end: the completion may run here.
  if (auto completion = std::exchange(player.completion, nullptr)) completion(true);
}

void Sound::stopPlayer(Player& player) {
  if (!player.voice) return;
  backend_->stop(*player.voice);
  player.voice.reset();
  if (auto completion = std::exchange(player.completion, nullptr)) {
    // Posted rather than called, so a completion never runs inside play(), stop() or the
    // destructor that stopped it.
    foundation::MainLoop::main().async([completion = std::move(completion)] { completion(false); });
  }
}

void Sound::stop() {
  for (auto& player : players_) stopPlayer(player);
}

bool Sound::isPlaying() const {
  return std::any_of(players_.begin(), players_.end(), [](const Player& p) { return p.voice; });
}

void Sound::setVolume(float volume) {
  // NaN becomes silence and other values are clamped, so 1.5 plays at 1. The new volume also goes
  // to every voice playing now.
  volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  for (const auto& player : players_) {
    if (player.voice) backend_->setVolume(*player.voice, volume_);
  }
}

}  // namespace corvane::audio
