/*
 * Tests the process-wide notification center reached through current(). Authorization is asked for
 * once and answered off the main thread. Later requests are answered from the decision stored in
 * notifications.json under the device's system directory. Notifications and responses reach a
 * weakly held delegate later, on the main loop. The request helper waits for the center to go
 * idle, so the callback has run before its answer is read.
 */
#include "platform/system/NotificationCenter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::system {
namespace {

using foundation::DeviceDirectory;
using foundation::MainLoop;

class NotificationCenterTest : public ::testing::Test {
 protected:
  static NotificationCenter& center() { return NotificationCenter::current(); }

  // Records what the authorization callback saw. onMainThread starts true, so a callback that
  // never runs cannot pass the off-main-thread check. called tells a skipped callback apart from a
  // denial.
  struct Answer {
    bool granted = false;
    bool onMainThread = true;
    bool called = false;
  };
  // Asks with every option, then waits for the center to go idle, so the lambda has filled the
  // local answer it captures by reference before the answer is returned.
  Answer request() {
    Answer answer;
    center().requestAuthorization(NotificationOptions::all(),
                                  [&answer](bool granted, std::optional<foundation::Error>) {
                                    answer.granted = granted;
                                    answer.onMainThread = MainLoop::main().isMainThread();
                                    answer.called = true;
                                  });
    center().waitUntilIdle();
    return answer;
  }

  testing::TestEnvironment env_;
};

TEST_F(NotificationCenterTest, asksOnceOffTheMainThreadAndAnswersFromTheStoredDecision) {
  // One pass per prompt answer. Each pass deletes the stored decision and resets the center, so
  // neither the decision nor the prompt count carries over from the previous pass.
  for (bool allow : {true, false}) {
    SCOPED_TRACE(allow);
    std::filesystem::remove(DeviceDirectory::systemDir() / "notifications.json");
    center().resetForTesting();
    center().setPromptAnswer(allow);
    EXPECT_EQ(center().authorizationStatus(), AuthorizationStatus::NotDetermined);

    Answer first = request();
    EXPECT_TRUE(first.called);
    EXPECT_FALSE(first.onMainThread);
    EXPECT_EQ(first.granted, allow);

    // The user is not asked again, even if the prompt would now answer differently.
    center().setPromptAnswer(!allow);
    Answer second = request();
    EXPECT_EQ(second.granted, allow);
    // A count of 1 shows that the second request was answered from the stored decision, not by the
    // flipped prompt.
    EXPECT_EQ(center().promptCount(), 1u);
    // The status follows the first answer: true is stored as Authorized, false as Denied.
    EXPECT_EQ(center().authorizationStatus(),
              allow ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied);
  }
}

// A decision written straight into notifications.json is taken as stored, so the request is denied
// and no prompt is shown.
TEST_F(NotificationCenterTest, aDecisionEditedInTheDeviceDirectoryWins) {
  ASSERT_TRUE(DeviceDirectory::writeFileAtomically(
      DeviceDirectory::systemDir() / "notifications.json", R"({"authorization": "denied"})"));
  EXPECT_FALSE(request().granted);
  EXPECT_EQ(center().promptCount(), 0u);

  // A file that is not JSON counts as no decision: the user is asked.
  ASSERT_TRUE(DeviceDirectory::writeFileAtomically(
      DeviceDirectory::systemDir() / "notifications.json", "not json"));
  EXPECT_TRUE(request().granted);
  EXPECT_EQ(center().promptCount(), 1u);
}

// Logs each callback and completes at once. willPresent logs the compactly rendered userInfo and
// hands back fixed options; didReceive logs the notification's identifier.
class RecordingNotificationDelegate : public NotificationCenterDelegate {
 public:
  void willPresent(NotificationCenter&, const Notification& notification,
                   std::function<void(NotificationOptions)> completion) override {
    events.push_back("willPresent " + notification.userInfo.renderCompact().value());
    completion({true, false, true});
  }
  void didReceive(NotificationCenter&, const NotificationResponse& response,
                  std::function<void()> completion) override {
    events.push_back("didReceive " + response.notification.identifier);
    completion();
  }
  std::vector<std::string> events;
};

TEST_F(NotificationCenterTest, deliversToTheWeaklyHeldDelegateOnTheMainLoop) {
  auto delegate = std::make_shared<RecordingNotificationDelegate>();
  center().setDelegate(delegate);

  std::optional<NotificationOptions> presented;
  bool completed = false;
  center().deliver({"n1", json::Value::object({{"k", 1}})},
                   [&](NotificationOptions options) { presented = options; });
  center().respond({{"n2", {}}, "default"}, [&] { completed = true; });
  // Both calls are queued; the delegate sees them only when the loop runs, and then in call order.
  EXPECT_TRUE(delegate->events.empty());  // later, not inside the call

  env_.runUntilIdle();
  EXPECT_EQ(delegate->events,
            (std::vector<std::string>{R"(willPresent {"k":1})", "didReceive n2"}));
  EXPECT_EQ(presented, (NotificationOptions{true, false, true}));
  EXPECT_TRUE(completed);

  // The center holds the delegate weakly, so dropping this only shared_ptr leaves no delegate, and
  // n3's completion is never called.
  delegate.reset();
  presented.reset();
  center().deliver({"n3", {}}, [&](NotificationOptions options) { presented = options; });
  env_.runUntilIdle();
  EXPECT_FALSE(presented);
}

}  // namespace
}  // namespace corvane::system
