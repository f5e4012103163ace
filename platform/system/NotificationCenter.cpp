/*
 * Answers notification authorisation from the decision stored in System/notifications.json,
 * prompting only when none is stored, and hands delivered notifications and responses to a weakly
 * held delegate on the main loop. Each authorisation request is posted to the serial queue, and
 * the main loop counts it as outside work until its completion has run. The mutex guards the
 * delegate, the prompt answer and the prompt count, which the queue's thread and other threads
 * share. The destructor and resetForTesting drain the queue first, so no pending answer runs
 * against torn-down or reset state.
 */
#include "platform/system/NotificationCenter.h"

#include <utility>

#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SingletonRegistry.h"
#include "platform/system/SystemFiles.h"

namespace corvane::system {

namespace {
constexpr std::string_view kDecisionFile = "notifications.json";

AuthorizationStatus statusFrom(const std::optional<json::Value>& file) {
  // A missing or unreadable file, a non-string "authorization", or any other word (say "Granted")
  // counts as NotDetermined, so the next request prompts again and overwrites the file.
  if (!file || !(*file)["authorization"].isString()) return AuthorizationStatus::NotDetermined;
  const std::string answer = (*file)["authorization"].asText();
  if (answer == "granted") return AuthorizationStatus::Authorized;
  if (answer == "denied") return AuthorizationStatus::Denied;
  return AuthorizationStatus::NotDetermined;
}
}  // namespace

NotificationCenter& NotificationCenter::current() {
  static NotificationCenter center;
  return center;
}

NotificationCenter::~NotificationCenter() {
  waitUntilIdle();
}

std::shared_ptr<NotificationCenterDelegate> NotificationCenter::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

void NotificationCenter::setDelegate(std::weak_ptr<NotificationCenterDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

AuthorizationStatus NotificationCenter::authorizationStatus() const {
  return statusFrom(readSystemFile(kDecisionFile));
}

bool NotificationCenter::answer(NotificationOptions options,
                                std::optional<foundation::Error>& error) {
  // The read and the write below are not under the mutex; only the serial queue keeps two requests
  // from both prompting.
  auto stored = statusFrom(readSystemFile(kDecisionFile));
  if (stored != AuthorizationStatus::NotDetermined)
    return stored == AuthorizationStatus::Authorized;
  bool allow;
  {
    // Reading the answer and counting the prompt under one lock ties each prompted answer to
    // exactly one count.
    std::lock_guard lock(mutex_);
    allow = promptAnswer_;
    ++promptCount_;
  }
  const auto decision =
      json::Value::object({{"authorization", allow ? "granted" : "denied"},
                           {"options", json::Value::object({{"badge", options.badge},
                                                            {"sound", options.sound},
                                                            {"alert", options.alert}})}});
  auto written = writeSystemFile(kDecisionFile, decision);
  // The prompted answer is still returned; since nothing was stored, the next request prompts
  // again.
  if (!written) error = written.error();
  return allow;
}

void NotificationCenter::requestAuthorization(NotificationOptions options,
                                              AuthorizationCompletion completion) {
  // The shared_ptr lets the copied task own the outside-work token, and end() runs after the
  // completion, so the main loop sees the request as pending until its answer is delivered.
  auto inFlight =
      std::make_shared<foundation::OutsideWork>(foundation::MainLoop::main().beginOutsideWork());
  queue_.post([this, options, completion = std::move(completion), inFlight] {
    std::optional<foundation::Error> error;
    bool granted = answer(options, error);
    if (completion) completion(granted, std::move(error));
    inFlight->end();
  });
}

void NotificationCenter::waitUntilIdle() {
  queue_.waitUntilIdle();
}

void NotificationCenter::deliver(Notification notification,
                                 std::function<void(NotificationOptions)> presented) {
  foundation::MainLoop::main().async(
      [this, notification = std::move(notification), presented = std::move(presented)] {
        // Taken at the turn, not at the call: a delegate released in between gets nothing, and
        // `presented` is never called.
        auto target = delegate();
        if (!target) return;
        target->willPresent(*this, notification, [presented](NotificationOptions options) {
          if (presented) presented(options);
        });
      });
}

void NotificationCenter::respond(NotificationResponse response, std::function<void()> completed) {
  foundation::MainLoop::main().async(
      [this, response = std::move(response), completed = std::move(completed)] {
        auto target = delegate();
        if (!target) return;
        target->didReceive(*this, response, [completed] {
          if (completed) completed();
        });
      });
}

void NotificationCenter::setPromptAnswer(bool allow) {
  std::lock_guard lock(mutex_);
  promptAnswer_ = allow;
}

std::size_t NotificationCenter::promptCount() const {
  std::lock_guard lock(mutex_);
  return promptCount_;
}

void NotificationCenter::resetForTesting() {
  // Waits before locking, because a queued answer locks mutex_ itself and would block forever
  // behind a held lock.
  waitUntilIdle();
  std::lock_guard lock(mutex_);
  delegate_.reset();
  promptAnswer_ = true;
  promptCount_ = 0;
}

namespace {
// Tests begin from the state of a fresh process (see SingletonRegistry).
[[maybe_unused]] const bool kNotificationCenterResetRegistered = foundation::SingletonRegistry::add(
    "NotificationCenter", [] { NotificationCenter::current().resetForTesting(); });
}  // namespace

}  // namespace corvane::system
