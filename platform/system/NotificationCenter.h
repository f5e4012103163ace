#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/Result.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/json/Value.h"

namespace corvane::system {

// Options of an authorisation request and of a notification's foreground presentation.
struct NotificationOptions {
  bool badge = false;
  bool sound = false;
  bool alert = false;

  static NotificationOptions all() { return {true, true, true}; }
  bool operator==(const NotificationOptions&) const = default;
};

enum class AuthorizationStatus { NotDetermined, Denied, Authorized };

// A delivered notification; `userInfo` is its content's dictionary (a JSON object).
struct Notification {
  std::string identifier;
  json::Value userInfo = json::Value::object();
};

// The user's answer to a notification (a tap opens the app with the default action).
struct NotificationResponse {
  Notification notification;
  std::string actionIdentifier = "default";
};

class NotificationCenter;

// Receives foreground presentations and responses, on the main thread. Each completion must be
// called once.
class NotificationCenterDelegate {
 public:
  virtual ~NotificationCenterDelegate() = default;
  virtual void willPresent(NotificationCenter& center, const Notification& notification,
                           std::function<void(NotificationOptions)> completion) = 0;
  virtual void didReceive(NotificationCenter& center, const NotificationResponse& response,
                          std::function<void()> completion) = 0;
};

// The process's notification centre.
//
// requestAuthorization() answers on the centre's own queue (a worker thread, one answer after
// the other), never on the main thread and never inside the call. Until the answer's completion
// has run, the request is outside work of the main loop (foundation::OutsideWork). The first
// request asks "the user" (on a desktop nobody is asked: the answer is the prompt answer, "allow"
// unless a test or a user changed it); the decision is stored in System/notifications.json and
// every later request, in this process or the next, answers from it. A user may edit that file
// ("authorization": "granted" or "denied").
//
// The delegate is held weakly. deliver() and respond() hand a notification to the delegate on
// the next turn of the main loop (what the system does when one arrives).
class NotificationCenter {
 public:
  using AuthorizationCompletion =
      std::function<void(bool granted, std::optional<foundation::Error> error)>;

  static NotificationCenter& current();

  NotificationCenter() = default;
  ~NotificationCenter();  // delivers pending answers first
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  std::shared_ptr<NotificationCenterDelegate> delegate() const;
  void setDelegate(std::weak_ptr<NotificationCenterDelegate> delegate);

  // Thread-safe. The completion runs on the centre's queue.
  void requestAuthorization(NotificationOptions options, AuthorizationCompletion completion);
  // The stored decision (NotDetermined before the first request).
  AuthorizationStatus authorizationStatus() const;

  // Delivers a notification while the app is in front: the delegate's willPresent runs on the
  // main loop; `presented` receives the options it chose (nothing when there is no delegate).
  void deliver(Notification notification, std::function<void(NotificationOptions)> presented = {});
  // Delivers the user's response: the delegate's didReceive runs on the main loop.
  void respond(NotificationResponse response, std::function<void()> completed = {});

  // Tests and programs: what the user answers when first asked (default: allow).
  void setPromptAnswer(bool allow);
  // How many times the user was asked in this process.
  std::size_t promptCount() const;
  // Blocks until every pending authorisation answer has been delivered.
  void waitUntilIdle();
  // Tests: forget the delegate, the prompt answer and the counters (not the stored decision).
  void resetForTesting();

 private:
  bool answer(NotificationOptions options, std::optional<foundation::Error>& error);

  mutable std::mutex mutex_;
  std::weak_ptr<NotificationCenterDelegate> delegate_;
  bool promptAnswer_ = true;
  std::size_t promptCount_ = 0;
  // Answers one request at a time, so two requests never both prompt. Last member: it finishes
  // its work before the rest goes away.
  foundation::SerialQueue queue_;
};

}  // namespace corvane::system
