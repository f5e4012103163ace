/*
 * Tests for AppDelegate and the PublicFunction helpers it calls at launch. They cover the launch
 * hold, the notification permission prompt and remote registration, device-token text,
 * notification presentation, URL and background-fetch handling, and audio session setup. Each test
 * gets a fresh TestEnvironment and AppDelegate from the fixture. Work posted to the main queue
 * only becomes visible after env_.runUntilIdle(). Several tests read the console through
 * ConsoleCapture, so the number and order of printed lines are part of what is checked.
 */
#include "Corvane/shell/AppDelegate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "Corvane/foundation/PublicFunction.h"
#include "platform/audio/AudioSession.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SingletonRegistry.h"
#include "platform/system/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::app {
namespace {

using foundation::ConsoleCapture;
using foundation::MainLoop;

class AppDelegateTest : public ::testing::Test {
 protected:
  // The application and the notification centre are shared singletons, so these accessors only
  // name them; the fixture itself owns just the environment and the delegate.
  static ui::Application& application() { return ui::Application::shared(); }
  static system::NotificationCenter& center() { return system::NotificationCenter::current(); }

  testing::TestEnvironment env_;
  std::shared_ptr<AppDelegate> delegate_ = std::make_shared<AppDelegate>();
};

// Both permission answers run in one test, one per loop pass. During launch, the main loop is held
// exactly once for 1.0 seconds and its clock moves by that second. A block due at 0.5 s does not
// run inside the hold. When didFinishLaunching returns, the delegate is installed, the badge is 0
// and audio is active for playback. Remote registration is requested only after the main queue
// runs, and only when permission was granted.
TEST_F(AppDelegateTest, launchHoldsFirstThenRunsItsStepsAndRegistersOnlyAfterTheMainQueueRuns) {
  for (bool allow : {true, false}) {
    SCOPED_TRACE(allow ? "permission granted" : "permission denied");
    // Each launch as in a fresh process that has never been asked.
    std::filesystem::remove(foundation::DeviceDirectory::systemDir() / "notifications.json");
    // Resetting every singleton stops the previous pass's state, such as an active audio session
    // or a prompt count, from carrying into this pass; promptCount can then be expected to be
    // exactly 1.
    foundation::SingletonRegistry::resetAll();
    center().setPromptAnswer(allow);
    // Starting the badge at 5 lets the hold observer see it untouched and lets the later check see
    // the launch clear it to 0.
    application().setApplicationIconBadgeNumber(5);

    std::vector<double> holds;
    // Each hold's length is recorded; a single launch must produce exactly one entry, 1.0.
    MainLoop::main().setHoldObserver([&](double seconds) {
      holds.push_back(seconds);
      // Nothing of the launch has happened when the launch screen is held.
      EXPECT_EQ(center().delegate(), nullptr);
      EXPECT_EQ(application().applicationIconBadgeNumber(), 5);
      EXPECT_FALSE(audio::AudioSession::sharedInstance().isActive());
    });
    // Nothing runs on the main queue while it is held, not even what falls due meanwhile.
    bool ranDuringTheHold = false;
    // 0.5 s falls inside the 1.0 s hold, so this block proves queued work waits for the hold to
    // end.
    MainLoop::main().asyncAfter(0.5, [&] { ranDuringTheHold = true; });
    const double launched = MainLoop::main().now();

    EXPECT_TRUE(delegate_->didFinishLaunchingWithOptions(application(), {}));
    EXPECT_EQ(holds, std::vector<double>{1.0});
    EXPECT_EQ(MainLoop::main().now(), launched + 1.0);
    EXPECT_FALSE(ranDuringTheHold);
    EXPECT_EQ(center().delegate().get(),
              static_cast<system::NotificationCenterDelegate*>(delegate_.get()));
    EXPECT_EQ(application().applicationIconBadgeNumber(), 0);
    EXPECT_TRUE(audio::AudioSession::sharedInstance().isActive());
    EXPECT_EQ(audio::AudioSession::sharedInstance().category(), audio::AudioCategory::Playback);

    // The answer arrives on the centre's thread; the registration waits for the main queue.
    center().waitUntilIdle();
    EXPECT_EQ(center().promptCount(), 1u);
    EXPECT_EQ(application().remoteRegistrationRequests(), 0);
    env_.runUntilIdle();
    EXPECT_EQ(application().remoteRegistrationRequests(), allow ? 1 : 0);
    // Draining the queue after the hold also runs the block that fell due during it.
    EXPECT_TRUE(ranDuringTheHold);
  }
}

// Granting permission from a non-main thread requests no registration right away; exactly one
// request appears once the main queue runs.
TEST_F(AppDelegateTest, registrationAnsweredOffTheMainThreadHopsToTheMainQueue) {
  std::thread worker([] { PublicFunction::handleNotificationAuthorization(true, std::nullopt); });
  worker.join();
  EXPECT_EQ(application().remoteRegistrationRequests(), 0);
  env_.runUntilIdle();
  EXPECT_EQ(application().remoteRegistrationRequests(), 1);
}

// Each byte becomes two lowercase hex digits with no separator: {0x0A, 0xFF, 0x00} gives "0a" +
// "ff" + "00". An empty token gives an empty string.
TEST_F(AppDelegateTest, deviceTokenIsLowerCaseHexWithoutSeparators) {
  EXPECT_EQ(AppDelegate::deviceTokenString({0x0A, 0xFF, 0x00}), "0aff00");
  EXPECT_EQ(AppDelegate::deviceTokenString({}), "");

  application().setDelegate(delegate_);
  ConsoleCapture console;
  application().setRemoteNotificationTokenForTesting(std::vector<std::uint8_t>{0x0A, 0xFF, 0x00});
  application().registerForRemoteNotifications();
  env_.runUntilIdle();
  // A successful registration prints six lines and the token is the second; the other lines are
  // not checked.
  ASSERT_EQ(console.lines().size(), 6u);
  EXPECT_EQ(console.lines()[1], "0aff00");

  console.clear();
  // Without a token, registration fails and prints one line starting with "Error = ". rfind with
  // position 0 is a starts-with check.
  application().setRemoteNotificationTokenForTesting(std::nullopt);
  application().registerForRemoteNotifications();
  env_.runUntilIdle();
  ASSERT_EQ(console.lines().size(), 1u);
  EXPECT_EQ(console.lines()[0].rfind("Error = ", 0), 0u);
}

// A notification arriving in the foreground is presented with all options, and a tapped
// notification's completion is called. Both print their user info as compact JSON, in the order
// they were handled.
TEST_F(AppDelegateTest, foregroundNotificationsArePresentedWithBadgeSoundAndAlert) {
  center().setDelegate(delegate_);
  ConsoleCapture console;
  std::optional<system::NotificationOptions> presented;
  bool responded = false;
  center().deliver({"n1", json::Value::object({{"city", "Shanghai"}})},
                   [&](system::NotificationOptions options) { presented = options; });
  center().respond({{"n2", json::Value::object({{"k", 1}})}, "default"}, [&] { responded = true; });
  env_.runUntilIdle();

  EXPECT_EQ(presented, system::NotificationOptions::all());
  EXPECT_TRUE(responded);
  EXPECT_EQ(console.lines(), (std::vector<std::string>{R"(User Info = {"city":"Shanghai"})",
                                                       R"(User Info = {"k":1})"}));
}

// openURL declines the URL, yet opening it through the application still brings the app forward
// once. The remote-notification and background-fetch handlers both complete with noData. After
// both calls the badge is 0 and the console holds only the notification payload.
TEST_F(AppDelegateTest, declinesURLsAndCallsBothFetchCompletionsWithNoData) {
  application().setDelegate(delegate_);
  EXPECT_FALSE(delegate_->openURL(application(), "corvane6499000001://open", {}));
  application().open("corvane6499000001://open");
  env_.runUntilIdle();
  EXPECT_EQ(application().foregroundRequests(), 1);

  std::vector<ui::BackgroundFetchResult> results;
  auto record = [&](ui::BackgroundFetchResult result) { results.push_back(result); };
  application().setApplicationIconBadgeNumber(3);
  ConsoleCapture console;
  delegate_->didReceiveRemoteNotification(application(), {{"aps", "x"}}, record);
  delegate_->performFetchWithCompletionHandler(application(), record);
  EXPECT_EQ(results,
            (std::vector{ui::BackgroundFetchResult::noData, ui::BackgroundFetchResult::noData}));
  EXPECT_EQ(application().applicationIconBadgeNumber(), 0);
  EXPECT_EQ(console.lines(), std::vector<std::string>{R"({"aps":"x"})"});
}

// When activation fails with Unavailable, the session stays inactive but still has the Playback
// category, so the category is set whether or not activation succeeds.
TEST_F(AppDelegateTest, aFailingActivationStillSetsThePlaybackCategory) {
  auto& session = audio::AudioSession::sharedInstance();
  session.setActiveFailure(foundation::makeError(foundation::ErrorKind::Unavailable, "busy"));
  PublicFunction::activateAudioSession();
  EXPECT_FALSE(session.isActive());
  EXPECT_EQ(session.category(), audio::AudioCategory::Playback);
}

}  // namespace
}  // namespace corvane::app
