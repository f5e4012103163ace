/*
 * Tests `Sound` and `SoundPlayer` against `FakeAudioBackend`, which records each voice (file,
 * loops, volume, playing) and lets a test end voices, mark files broken or make starts fail. Each
 * test writes four placeholder sound files into a device resources folder and points the bundle at
 * it, so the backend, not the file content, decides what decodes. Completions are only delivered
 * when `env_.runUntilIdle()` runs the main queue, which lets each test check the moment before and
 * after delivery.
 */
#include "platform/audio/Sound.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/audio/FakeAudioBackend.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::audio {
namespace {

namespace fs = std::filesystem;

// Completions as they arrive: true for a sound that played out, false for one stopped.
struct Completions {
  // Each entry is one completion, in order of arrival.
  std::vector<bool> results;
  // The callback captures `this`, so the `Completions` must outlive every play it is given to.
  Sound::Completion record() {
    return [this](bool finished) { results.push_back(finished); };
  }
};

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is created again for each name, which `create_directories` allows.
    resources_ = env_.deviceDir() / "resources";
    for (const char* name : {"nature0.mp3", "nature1.mp3", "bgm300.mp3", "bgm300.2.mp3"}) {
      fs::create_directories(resources_ / "sounds");
      std::ofstream(resources_ / "sounds" / name) << "sound";
    }
    foundation::Bundle::setResourceDirectoryForTesting(resources_);
    // The shared player is reset before it gets this test's backend, so state from an earlier test
    // cannot reach it.
    player().resetForTesting();
    player().setBackend(backend_);
  }
  void TearDown() override {
    player().resetForTesting();
    // Undoes the resource override so later tests see the default bundle.
    foundation::Bundle::setResourceDirectoryForTesting({});
  }
  static SoundPlayer& player() { return SoundPlayer::shared(); }
  fs::path sound(const char* name) { return resources_ / "sounds" / name; }
  // Only valid after at least one play reached the backend.
  const FakeAudioBackend::Voice& lastVoice() const { return backend_->voices().back(); }

  testing::TestEnvironment env_;
  fs::path resources_;
  std::shared_ptr<FakeAudioBackend> backend_ = std::make_shared<FakeAudioBackend>();
};

TEST_F(SoundTest, aSoundIsMadeOnlyFromAFileThatDecodes) {
  backend_->markBroken(sound("nature1.mp3"));
  EXPECT_TRUE(Sound::make(sound("nature0.mp3")));
  EXPECT_FALSE(Sound::make(sound("nature1.mp3")));
  // nature9.mp3 was never written, so a missing file also makes nothing.
  EXPECT_FALSE(Sound::make(sound("nature9.mp3")));
  // Without any back end nothing can be made, and nothing breaks.
  player().setBackend(nullptr);
  EXPECT_FALSE(Sound::make(sound("nature0.mp3")));
  EXPECT_FALSE(player().play("nature0", "mp3"));
}

TEST_F(SoundTest, playsWithItsLoopsAndCompletesLaterOnTheMainQueue) {
  auto rain = Sound::make(sound("nature0.mp3"));
  ASSERT_TRUE(rain);
  Completions done;
  // The loop count is passed unchanged to the voice: -1, 0 and 3 are each checked.
  for (int loops : {-1, 0, 3}) {
    SCOPED_TRACE(loops);
    ASSERT_TRUE(rain->play(loops, done.record()));
    EXPECT_EQ(lastVoice().loops, loops);
    EXPECT_TRUE(rain->isPlaying());
    backend_->finish(lastVoice().id);
    // The end is reported from the audio side; the completion waits for the main queue.
    EXPECT_TRUE(done.results.empty());
    env_.runUntilIdle();
    EXPECT_EQ(done.results, std::vector<bool>{true});
    EXPECT_FALSE(rain->isPlaying());
    done.results.clear();
  }
}

TEST_F(SoundTest, volumeReachesEveryPlayerAtOnceAndLaterPlays) {
  auto rain = Sound::make(sound("nature0.mp3"));
  ASSERT_TRUE(rain);
  ASSERT_TRUE(rain->play(-1));
  ASSERT_TRUE(rain->play(-1));
  rain->setVolume(0.5f);
  for (const auto& voice : backend_->voices()) EXPECT_FLOAT_EQ(voice.volume, 0.5f);
  ASSERT_TRUE(rain->play());
  EXPECT_FLOAT_EQ(lastVoice().volume, 0.5f);

  struct Case {
    float given;
    float kept;
  };
  // Volumes are clamped into 0..1: -0.2 is kept as 0, 1.7 as 1, and 0.25 unchanged.
  for (const Case& c : {Case{-0.2f, 0.0f}, Case{1.7f, 1.0f}, Case{0.25f, 0.25f}}) {
    rain->setVolume(c.given);
    EXPECT_FLOAT_EQ(rain->volume(), c.kept) << c.given;
  }
}

TEST_F(SoundTest, aBusySoundRestartsItsOldestPlayer) {
  // Created with room for two players; the third play below has to reuse the oldest, whose
  // completion reports false, while the second is still sounding.
  auto blip = Sound::make(sound("nature0.mp3"), 2);
  ASSERT_TRUE(blip);
  Completions first, second, third;
  ASSERT_TRUE(blip->play(0, first.record()));
  ASSERT_TRUE(blip->play(0, second.record()));
  ASSERT_TRUE(blip->play(0, third.record()));
  env_.runUntilIdle();
  EXPECT_EQ(first.results, std::vector<bool>{false});
  EXPECT_TRUE(second.results.empty());
  EXPECT_EQ(backend_->playingFiles().size(), 2u);
  EXPECT_FALSE(backend_->voice(1)->playing);
}

TEST_F(SoundTest, theStopNotificationStopsEveryLiveSoundAndEachCompletesOnce) {
  auto rain = Sound::make(sound("nature0.mp3"));
  auto storm = Sound::make(sound("nature1.mp3"));
  ASSERT_TRUE(rain && storm);
  Completions done;
  ASSERT_TRUE(rain->play(-1, done.record()));
  ASSERT_TRUE(storm->play(-1, done.record()));
  ASSERT_TRUE(player().play("bgm300", "mp3", -1, done.record()));
  // This relies on the backend numbering voices in order, so the storm's voice is the one just
  // before the bgm300 voice.
  const auto stormVoice = lastVoice().id - 1;
  // The storm's end is on its way to the main queue when the stop comes: one completion only.
  backend_->finish(stormVoice);
  player().postStopNotification();

  EXPECT_TRUE(backend_->playingFiles().empty());
  EXPECT_FALSE(rain->isPlaying() || storm->isPlaying());
  EXPECT_TRUE(done.results.empty());
  env_.runUntilIdle();
  // Three sounds, three completions: the storm's end and the stop did not report it twice.
  ASSERT_EQ(done.results.size(), 3u);
  // Stopped sounds can play again.
  ASSERT_TRUE(rain->play(-1));
  EXPECT_EQ(backend_->playingFiles(), std::vector<fs::path>{sound("nature0.mp3")});
}

TEST_F(SoundTest, aReleasedSoundStopsAndReportsItLater) {
  auto rain = Sound::make(sound("nature0.mp3"));
  ASSERT_TRUE(rain);
  Completions done;
  ASSERT_TRUE(rain->play(-1, done.record()));
  ASSERT_TRUE(rain->play(-1, done.record()));
  // Releasing the sound stops both of its voices at once, but the two `false` completions still
  // wait for the main queue.
  rain.reset();
  EXPECT_TRUE(backend_->playingFiles().empty());
  EXPECT_TRUE(done.results.empty());
  env_.runUntilIdle();
  EXPECT_EQ(done.results, (std::vector<bool>{false, false}));
}

TEST_F(SoundTest, theSwitchIsPersistedAndWhileOffNothingPlays) {
  EXPECT_TRUE(player().isEnabled());
  auto rain = Sound::make(sound("nature0.mp3"));
  ASSERT_TRUE(rain);
  player().setEnabled(false);
  // `synchronize` writes the switch to disk; resetting the shared defaults below then reads it
  // back as a new run would.
  ASSERT_TRUE(foundation::UserDefaults::standard()->synchronize());

  // A later run of the app reads the switch from the file.
  foundation::UserDefaults::resetSharedInstancesForTesting();
  EXPECT_FALSE(player().isEnabled());
  EXPECT_EQ(foundation::UserDefaults::standard()->boolean(SoundPlayer::kEnabledKey), false);

  Completions done;
  EXPECT_FALSE(rain->play(-1, done.record()));
  EXPECT_FALSE(player().play("bgm300", "mp3", -1, done.record()));
  env_.runUntilIdle();
  // While off, no voice reaches the backend and no completion is ever queued.
  EXPECT_TRUE(backend_->voices().empty());
  EXPECT_TRUE(done.results.empty());

  player().setEnabled(true);
  EXPECT_TRUE(rain->play(-1));
}

TEST_F(SoundTest, bundleSoundsAreFoundByTheirWholeNameAndKeptBeyondTheCaller) {
  ASSERT_TRUE(player().play("bgm300.2", "mp3", -1));
  EXPECT_EQ(lastVoice().file, sound("bgm300.2.mp3"));
  // The one-argument form takes the file name with its extension.
  ASSERT_TRUE(player().play("bgm300.2.mp3", -1));
  EXPECT_EQ(lastVoice().file, sound("bgm300.2.mp3"));
  ASSERT_TRUE(player().play("bgm300", "mp3"));
  EXPECT_EQ(lastVoice().file, sound("bgm300.mp3"));
  EXPECT_EQ(SoundPlayer::pathForResource("bgm300.2", "mp3"), sound("bgm300.2.mp3"));

  // An unknown name, a prefix, an empty name and a path that climbs out of the folder are all
  // refused.
  for (const char* missing : {"bgm300.3", "bgm", "", "../sounds/bgm300"}) {
    SCOPED_TRACE(missing);
    EXPECT_FALSE(player().play(missing, "mp3"));
  }
  // Nobody holds the track, yet it plays on; the file was decoded once for both plays.
  EXPECT_EQ(backend_->playingFiles().size(), 3u);
  // Two loads: bgm300.2 once for both of its plays and bgm300 once.
  EXPECT_EQ(backend_->loadCount(), 2u);
}

TEST_F(SoundTest, aVoiceThatCannotStartPlaysNothingAndCompletesNever) {
  auto rain = Sound::make(sound("nature0.mp3"));
  ASSERT_TRUE(rain);
  backend_->setStartFails(true);
  Completions done;
  // A failed start makes `play` return false and drops the completion without calling it.
  EXPECT_FALSE(rain->play(-1, done.record()));
  EXPECT_FALSE(rain->isPlaying());
  env_.runUntilIdle();
  EXPECT_TRUE(done.results.empty());
}

TEST_F(SoundTest, theCategoryGoesToTheAudioSessionWithItsFailure) {
  auto& session = AudioSession::sharedInstance();
  // The session is a shared singleton, so it is reset at the start and again at the end.
  session.resetForTesting();
  EXPECT_TRUE(player().setCategory(AudioCategory::Playback));
  EXPECT_EQ(session.category(), AudioCategory::Playback);

  session.setCategoryFailure(foundation::makeError(foundation::ErrorKind::Unavailable, "busy"));
  EXPECT_FALSE(player().setCategory(AudioCategory::Ambient));
  // A refused category leaves the previous category in place.
  EXPECT_EQ(session.category(), AudioCategory::Playback);

  session.setActiveFailure(foundation::makeError(foundation::ErrorKind::Unavailable, "busy"));
  auto activated = session.setActive(true);
  ASSERT_FALSE(activated);
  // The failure's message comes back unchanged through `setActive`.
  EXPECT_EQ(activated.error().message, "busy");
  EXPECT_FALSE(session.isActive());
  session.resetForTesting();
}

}  // namespace
}  // namespace corvane::audio
