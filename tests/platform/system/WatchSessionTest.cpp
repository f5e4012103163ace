/*
 * Tests the watch session through two instances. The desktop default session activates but has no
 * watch, so every send is refused. A fake session can be made reachable, unpaired or failing, and
 * it records what it is given. Delegate callbacks come on the session's own queue, so tests call
 * waitUntilIdle before reading events and check that none arrived on the main thread.
 * setDefaultSession replaces the instance that defaultSession returns.
 */
#include "platform/system/WatchSession.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestEnvironment.h"

namespace corvane::system {
namespace {

// Records the callbacks it gets and the thread they arrive on.
class RecordingSessionDelegate : public WatchSessionDelegate {
 public:
  // An error, or any state other than Activated, is recorded with a failed suffix, so a plain
  // activated entry means success.
  void activationDidComplete(WatchSession&, WatchActivationState state,
                             const std::optional<foundation::Error>& error) override {
    record("activated", error.has_value() || state != WatchActivationState::Activated);
  }
  void sessionReachabilityDidChange(WatchSession& session) override {
    record(session.isReachable() ? "reachable" : "unreachable", false);
  }
  void sessionWatchStateDidChange(WatchSession&) override { record("watchState", false); }
  void didReceiveMessageWithReply(WatchSession&, const json::Value& message,
                                  std::function<void(json::Value)>) override {
    record("message " + message["kind"].asText(), false);
  }

  // Returns a copy taken under the lock, since callbacks append from the session's queue thread.
  std::vector<std::string> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  bool allOffTheMainThread() const {
    std::lock_guard lock(mutex_);
    return offMain_;
  }

 private:
  // offMain_ only ever turns from true to false, so a single callback on the building thread fails
  // the whole run.
  void record(std::string event, bool failed) {
    std::lock_guard lock(mutex_);
    events_.push_back(failed ? event + " (failed)" : std::move(event));
    offMain_ = offMain_ && std::this_thread::get_id() != mainThread_;
  }

  mutable std::mutex mutex_;
  std::vector<std::string> events_;
  bool offMain_ = true;
  // Set to the thread that builds the delegate, which is the test's own thread since the fixture
  // builds it.
  std::thread::id mainThread_ = std::this_thread::get_id();
};

// The payload every send uses; the checks below compare values, not identities.
json::Value message() {
  return json::Value::object({{"json", "[]"}});
}

class WatchSessionTest : public ::testing::Test {
 protected:
  testing::TestEnvironment env;
  std::shared_ptr<RecordingSessionDelegate> delegate = std::make_shared<RecordingSessionDelegate>();
};

TEST_F(WatchSessionTest, desktopSessionActivatesButHasNoWatchSoNothingIsSent) {
  ASSERT_TRUE(WatchSession::isSupported());
  auto session = WatchSession::defaultSession();
  EXPECT_EQ(WatchSession::defaultSession(), session);
  session->setDelegate(delegate);
  EXPECT_FALSE(session->updateApplicationContext(message()));  // not activated yet
  session->activate();
  session->waitUntilIdle();
  EXPECT_EQ(delegate->events(), (std::vector<std::string>{"activated"}));
  EXPECT_TRUE(delegate->allOffTheMainThread());
  EXPECT_EQ(session->activationState(), WatchActivationState::Activated);
  EXPECT_FALSE(session->isPaired());
  EXPECT_FALSE(session->isReachable());

  auto sent = session->updateApplicationContext(message());
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().kind, foundation::ErrorKind::Unavailable);
  // On the unpaired desktop session the transfer is dropped: nothing is left outstanding and no
  // context is kept.
  session->transferUserInfo(message());
  EXPECT_EQ(session->outstandingUserInfoTransferCount(), 0u);
  EXPECT_EQ(session->applicationContext().size(), 0u);
}

TEST_F(WatchSessionTest, fakeReportsReachabilityOnItsQueueAndRecordsWhatItIsGiven) {
  auto fake = FakeWatchSession::create();
  WatchSession::setDefaultSession(fake);
  auto session = WatchSession::defaultSession();
  ASSERT_EQ(session, fake);
  session->setDelegate(delegate);

  fake->setReachable(true);  // not activated yet: not reachable for the app
  fake->waitUntilIdle();
  EXPECT_FALSE(session->isReachable());
  session->activate();
  session->activate();  // activating again completes again but changes no reachability
  session->waitUntilIdle();
  // The first activation also reports the reachability set before it; the second only completes
  // again.
  EXPECT_EQ(delegate->events(), (std::vector<std::string>{"activated", "reachable", "activated"}));
  EXPECT_TRUE(session->isReachable());

  ASSERT_TRUE(session->updateApplicationContext(message()));
  session->transferUserInfo(message());
  EXPECT_EQ(fake->sentApplicationContexts(), (std::vector{message()}));
  EXPECT_EQ(fake->transferredUserInfos(), (std::vector{message()}));
  EXPECT_EQ(session->applicationContext(), message());

  fake->setReachable(false);
  // Runs the given call against the delegate on the fake's queue, the way a message from the watch
  // would arrive.
  fake->sendFromWatch([](WatchSessionDelegate& d, WatchSession& s) {
    d.didReceiveMessageWithReply(s, json::Value::object({{"kind", "ping"}}), {});
  });
  fake->waitUntilIdle();
  EXPECT_EQ(delegate->events().back(), "message ping");
  // setReachable(false) makes the fourth event, ahead of the message: activated, reachable,
  // activated, unreachable, message ping.
  EXPECT_EQ(delegate->events().at(3), "unreachable");
  EXPECT_TRUE(delegate->allOffTheMainThread());
}

TEST_F(WatchSessionTest, rejectedContextIsNotKeptAndAnUnpairedWatchGetsNothing) {
  auto fake = FakeWatchSession::create();
  fake->activate();
  fake->failApplicationContext(
      foundation::makeError(foundation::ErrorKind::Io, "payload too large"));
  auto rejected = fake->updateApplicationContext(message());
  ASSERT_FALSE(rejected);
  EXPECT_EQ(rejected.error().message, "payload too large");
  EXPECT_TRUE(fake->sentApplicationContexts().empty());
  // A rejected context is neither recorded as sent nor kept as the session's context.
  EXPECT_EQ(fake->applicationContext().size(), 0u);

  // With the failure cleared, being unpaired is the only cause of the refusal that follows.
  fake->failApplicationContext(std::nullopt);
  fake->setPaired(false);
  EXPECT_FALSE(fake->updateApplicationContext(message()));
  fake->transferUserInfo(message());
  EXPECT_TRUE(fake->transferredUserInfos().empty());
}

TEST_F(WatchSessionTest, sessionReleasedWhilePendingCallbacksDoesNotCrash) {
  auto fake = FakeWatchSession::create();
  fake->setDelegate(delegate);
  fake->setReachable(true);
  fake->activate();
  fake.reset();  // joins the queue; pending work finds no session
  // At most activation and reachability can have been delivered before the queue stopped; how many
  // depends on timing, hence the bound.
  EXPECT_LE(delegate->events().size(), 2u);
}

}  // namespace
}  // namespace corvane::system
