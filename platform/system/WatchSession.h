#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/json/Value.h"

namespace corvane::system {

enum class WatchActivationState { NotActivated = 0, Inactive = 1, Activated = 2 };

class WatchSession;

// Receives a watch session's callbacks ON THE SESSION'S OWN QUEUE (a worker thread), never on
// the main thread: a delegate that touches main-thread state posts the work to the main loop.
// Every callback has an empty default. Reply handlers may be left uncalled.
class WatchSessionDelegate {
 public:
  virtual ~WatchSessionDelegate() = default;

  virtual void activationDidComplete(WatchSession& session, WatchActivationState state,
                                     const std::optional<foundation::Error>& error) {
    (void)session, (void)state, (void)error;
  }
  virtual void sessionDidBecomeInactive(WatchSession& session) { (void)session; }
  virtual void sessionDidDeactivate(WatchSession& session) { (void)session; }
  virtual void sessionWatchStateDidChange(WatchSession& session) { (void)session; }
  virtual void sessionReachabilityDidChange(WatchSession& session) { (void)session; }
  virtual void didReceiveApplicationContext(WatchSession& session, const json::Value& context) {
    (void)session, (void)context;
  }
  virtual void didReceiveMessage(WatchSession& session, const json::Value& message) {
    (void)session, (void)message;
  }
  virtual void didReceiveMessageWithReply(WatchSession& session, const json::Value& message,
                                          std::function<void(json::Value)> replyHandler) {
    (void)session, (void)message, (void)replyHandler;
  }
  virtual void didReceiveMessageData(WatchSession& session, const std::string& data) {
    (void)session, (void)data;
  }
  virtual void didReceiveMessageDataWithReply(WatchSession& session, const std::string& data,
                                              std::function<void(std::string)> replyHandler) {
    (void)session, (void)data, (void)replyHandler;
  }
  virtual void didFinishUserInfoTransfer(WatchSession& session, const json::Value& userInfo,
                                         const std::optional<foundation::Error>& error) {
    (void)session, (void)userInfo, (void)error;
  }
  virtual void didReceiveUserInfo(WatchSession& session, const json::Value& userInfo) {
    (void)session, (void)userInfo;
  }
  virtual void didFinishFileTransfer(WatchSession& session, const std::string& file,
                                     const std::optional<foundation::Error>& error) {
    (void)session, (void)file, (void)error;
  }
  virtual void didReceiveFile(WatchSession& session, const std::string& file) {
    (void)session, (void)file;
  }
};

// The link to a companion watch. The phone has one default session; on this desktop it is
// supported but no watch is ever paired, so it activates and never sends anything. Tests
// install a FakeWatchSession as the default.
//
// Lives in a std::shared_ptr; the delegate is held weakly. The methods are thread-safe (the
// delegate may call them from the session's queue). activate() and the counterpart's changes
// lead to callbacks on the session's queue, in order, never inside the call.
//
// Sending needs an activated session and a paired watch with the app installed:
// updateApplicationContext() fails otherwise (Unavailable) and transferUserInfo() drops the
// dictionary. isReachable() is true only when activated and the watch app is reachable.
class WatchSession : public std::enable_shared_from_this<WatchSession> {
 public:
  // Watch sessions exist on this system.
  static bool isSupported() { return true; }
  // The process's session (created on first use); a test's installed session when one is set.
  static std::shared_ptr<WatchSession> defaultSession();
  // Installs `session` as the default (tests); nullptr restores the desktop's session.
  static void setDefaultSession(std::shared_ptr<WatchSession> session);

  static std::shared_ptr<WatchSession> create();
  virtual ~WatchSession();
  WatchSession(const WatchSession&) = delete;
  WatchSession& operator=(const WatchSession&) = delete;

  std::shared_ptr<WatchSessionDelegate> delegate() const;
  void setDelegate(std::weak_ptr<WatchSessionDelegate> delegate);

  // Activates the session; activationDidComplete follows on the session's queue (each call),
  // and sessionReachabilityDidChange when activation makes the watch reachable.
  void activate();
  WatchActivationState activationState() const;
  bool isPaired() const;
  bool isWatchAppInstalled() const;
  bool isReachable() const;

  // Replaces the context the watch receives. Fails (Unavailable) when not activated, not paired
  // or the app is not installed; nothing is kept then.
  foundation::Status updateApplicationContext(const json::Value& context);
  // The last context accepted (an empty object before the first).
  json::Value applicationContext() const;
  // Queues the dictionary for the watch; dropped when it cannot be sent (see above).
  void transferUserInfo(const json::Value& userInfo);
  // Transfers queued and not yet received by the watch.
  std::size_t outstandingUserInfoTransferCount() const;

  // Blocks until everything queued on the session's queue has run (tests, shut-down). Must not
  // be called from the session's queue.
  void waitUntilIdle();

 protected:
  struct Counterpart {
    bool paired = false;
    bool appInstalled = false;
    bool reachable = false;
  };
  WatchSession();
  explicit WatchSession(Counterpart watch);

  Counterpart counterpart() const;
  // Changes the watch's side and queues sessionWatchStateDidChange /
  // sessionReachabilityDidChange for what changed.
  void setCounterpart(Counterpart counterpart);
  // Runs `work` with the delegate (when it still lives) on the session's queue.
  void postToDelegate(std::function<void(WatchSessionDelegate&, WatchSession&)> work);
  // Hooks run after the checks above passed (under no lock). The base sends nowhere.
  virtual foundation::Status deliverApplicationContext(const json::Value& context);
  virtual void deliverUserInfo(const json::Value& userInfo);

 private:
  bool canSendLocked() const;
  bool isReachableLocked() const;

  mutable std::mutex mutex_;
  std::weak_ptr<WatchSessionDelegate> delegate_;
  WatchActivationState state_ = WatchActivationState::NotActivated;
  Counterpart counterpart_;
  json::Value applicationContext_ = json::Value::object();
  std::size_t outstanding_ = 0;
  // The delegate's callbacks, in order. Last member: it finishes its work before the rest of
  // the session goes away (or, when the last owner lets go on the queue, finishes on its own).
  foundation::SerialQueue queue_;
};

// A session for tests: paired with the app installed, not reachable until setReachable(true).
// It records what it is given and can be told to reject the application context.
class FakeWatchSession final : public WatchSession {
 public:
  static std::shared_ptr<FakeWatchSession> create();

  void setReachable(bool reachable);
  void setPaired(bool paired, bool appInstalled = true);
  // While set, updateApplicationContext() fails with this error and records nothing.
  void failApplicationContext(std::optional<foundation::Error> error);

  // Every accepted application context and every user-info transfer, in order.
  std::vector<json::Value> sentApplicationContexts() const;
  std::vector<json::Value> transferredUserInfos() const;

  // Runs `work` with the delegate on the session's queue, as a message from the watch would.
  void sendFromWatch(std::function<void(WatchSessionDelegate&, WatchSession&)> work) {
    postToDelegate(std::move(work));
  }

 protected:
  foundation::Status deliverApplicationContext(const json::Value& context) override;
  void deliverUserInfo(const json::Value& userInfo) override;

 private:
  FakeWatchSession()
      : WatchSession({/*paired=*/true, /*appInstalled=*/true, /*reachable=*/false}) {}
  mutable std::mutex recordMutex_;
  std::optional<foundation::Error> contextFailure_;
  std::vector<json::Value> contexts_;
  std::vector<json::Value> userInfos_;
};

}  // namespace corvane::system
