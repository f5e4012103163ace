#include "platform/audio/MixerAudioBackend.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/Sound.h"
#include "platform/audio/SoundPlayer.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::audio {
namespace {

// Generous: the silent output mixes in real time, a buffer every 23 ms.
constexpr double kWaitSeconds = 10.0;

// Length of a loop of whole 4/4 bars.
constexpr double bars(int count, double beatsPerMinute) {
  return count * 4 * 60.0 / beatsPerMinute;
}

// Every sound the app plays, with the length it was made with: the ambient loops, the music
// loops (whole bars) and the game pad's blip.
struct AppSound {
  const char* name;
  bool loops;
  double seconds;
};
constexpr AppSound kAppSounds[] = {
    {"nature0", true, 16},           {"nature1", true, 16},
    {"nature2", true, 16},           {"bgm112", true, bars(8, 112)},
    {"bgm120", true, bars(8, 120)},  {"bgm200", true, bars(8, 132)},
    {"bgm220", true, bars(8, 140)},  {"bgm250", true, bars(8, 96)},
    {"bgm300", true, bars(12, 150)}, {"bgm400", true, bars(8, 126)},
    {"bgm300.2", true, bars(8, 84)}, {"brick", false, 0.09},
};

class MixerAudioBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SoundPlayer::shared().resetForTesting();
    auto opened = MixerAudioBackend::open({.driver = "dummy"});
    ASSERT_TRUE(opened) << opened.error().message;
    backend_ = *opened;
    SoundPlayer::shared().setBackend(backend_);
  }
  void TearDown() override { SoundPlayer::shared().resetForTesting(); }

  // Waits until `frames` more output frames were mixed.
  void waitForMixedFrames(std::uint64_t frames) {
    const auto until = backend_->counts().mixedFrames + frames;
    ASSERT_TRUE(backend_->waitForCounts(
        [until](const auto& counts) { return counts.mixedFrames >= until; }, kWaitSeconds));
  }

  testing::TestEnvironment env_;
  std::shared_ptr<MixerAudioBackend> backend_;
};

TEST_F(MixerAudioBackendTest, aLoopingSoundProducesSamplesUntilTheStopNotification) {
  EXPECT_EQ(backend_->driverName(), "dummy");
  EXPECT_FALSE(MixerAudioBackend::open({.driver = "dummy"})) << "one mixer per process";

  auto path = SoundPlayer::pathForResource("brick", "mp3");
  ASSERT_TRUE(path);
  auto brick = Sound::make(*path);
  ASSERT_TRUE(brick);
  const auto clipFrames =
      static_cast<std::uint64_t>(brick->durationSeconds() * backend_->frequency());
  std::vector<bool> done;
  ASSERT_TRUE(brick->play(-1, [&done](bool finished) { done.push_back(finished); }));

  // Sound for longer than the clip lasts: it loops.
  ASSERT_TRUE(backend_->waitForCounts(
      [clipFrames](const auto& counts) { return counts.audibleFrames > 3 * clipFrames; },
      kWaitSeconds));

  SoundPlayer::shared().postStopNotification();
  const auto audible = backend_->counts().audibleFrames;
  waitForMixedFrames(4 * 1024);
  EXPECT_EQ(backend_->counts().audibleFrames, audible) << "still sounding after the stop";
  env_.runUntilIdle();
  EXPECT_EQ(done, std::vector<bool>{false});
}

TEST_F(MixerAudioBackendTest, aSoundThatPlaysOutCompletesOnTheMainQueue) {
  auto brick = Sound::make(*SoundPlayer::pathForResource("brick", "mp3"));
  ASSERT_TRUE(brick);
  brick->setVolume(0.5f);
  std::vector<bool> done;
  ASSERT_TRUE(brick->play(0, [&done](bool finished) { done.push_back(finished); }));
  const auto clipFrames =
      static_cast<std::uint64_t>(brick->durationSeconds() * backend_->frequency());
  ASSERT_TRUE(backend_->waitForCounts(
      [clipFrames](const auto& counts) { return counts.audibleFrames >= clipFrames; },
      kWaitSeconds));
  // The mix that ends the voice reports it; a few buffers later the report has been queued.
  waitForMixedFrames(3 * 1024);
  EXPECT_TRUE(done.empty()) << "a completion must wait for the main queue";
  env_.runUntilIdle();
  EXPECT_EQ(done, std::vector<bool>{true});
  EXPECT_FALSE(brick->isPlaying());
}

TEST_F(MixerAudioBackendTest, everyAppSoundDecodesAndLoopsWithoutAGap) {
  for (const auto& sound : kAppSounds) {
    SCOPED_TRACE(sound.name);
    auto path = SoundPlayer::pathForResource(sound.name, "mp3");
    ASSERT_TRUE(path);
    Mix_Chunk* chunk = Mix_LoadWAV(path->c_str());
    ASSERT_TRUE(chunk) << Mix_GetError();
    const auto* samples = reinterpret_cast<const std::int16_t*>(chunk->abuf);
    const std::size_t count = chunk->alen / sizeof(std::int16_t);
    const double seconds = static_cast<double>(count) / 2 / backend_->frequency();
    // Nothing added or lost in coding: a loop would skip or stall at every turn.
    EXPECT_NEAR(seconds, sound.seconds, 0.001);

    auto rms = [&](std::size_t from, std::size_t to) {
      double sum = 0;
      for (std::size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
      return std::sqrt(sum / double(std::max<std::size_t>(to - from, 1)));
    };
    const double whole = rms(0, count);
    EXPECT_GT(whole, 300.0) << "nearly silent";
    if (sound.loops) {
      // A decoder or encoder gap at either end would sound as a drop-out at every loop.
      const std::size_t edge = std::size_t(backend_->frequency()) * 2 / 100;  // 10 ms
      EXPECT_GT(rms(0, edge), whole * 0.01) << "silence at the start";
      EXPECT_GT(rms(count - edge, count), whole * 0.01) << "silence at the end";
      // The step from the last sample back to the first is no bigger than steps inside.
      int largestStep = 0;
      for (std::size_t i = 2; i < count; ++i) {
        largestStep = std::max(largestStep, std::abs(samples[i] - samples[i - 2]));
      }
      EXPECT_LE(std::abs(samples[0] - samples[count - 2]), largestStep);
    }
    Mix_FreeChunk(chunk);
  }
}

// Sound names as they appear in the app's code: the ambient loops, the blip and whole music
// names (the screens also build "bgm" + a version text, which the table above covers).
std::set<std::string> soundNamesInSources() {
  namespace fs = std::filesystem;
  const std::regex named(R"re("(nature\d+|brick|bgm[0-9][0-9.]*)(?:\.mp3)?")re");
  std::set<std::string> names;
  const fs::path root = CORVANE_SOURCE_DIR;
  for (const char* dir : {"Corvane", "CorvaneShared"}) {
    if (!fs::exists(root / dir)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / dir)) {
      const auto ext = entry.path().extension();
      if (ext != ".cpp" && ext != ".h" && ext != ".inc") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string source = text.str();
      for (std::sregex_iterator it(source.begin(), source.end(), named), end; it != end; ++it) {
        names.insert((*it)[1]);
      }
    }
  }
  return names;
}

TEST(SoundResources, theBundleHoldsExactlyTheSoundsTheAppPlays) {
  std::set<std::string> table;
  for (const auto& sound : kAppSounds) table.insert(sound.name);
  for (const auto& name : soundNamesInSources()) {
    EXPECT_TRUE(table.count(name)) << name << " is named in the code but not made";
  }
  std::set<std::string> files;
  const auto folder = std::filesystem::path(CORVANE_SOURCE_DIR) / "resources" / "sounds";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".mp3") files.insert(entry.path().stem().string());
  }
  EXPECT_EQ(files, table);
}

}  // namespace
}  // namespace corvane::audio
