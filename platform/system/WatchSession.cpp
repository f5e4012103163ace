/*
 * Keeps a watch link's state under one mutex: the activation state, the counterpart's paired,
 * installed and reachable flags, the last accepted context and a transfer count. Changes to that
 * state become delegate callbacks posted to the session's serial queue. Each mutator decides under
 * the lock which callbacks are due and posts them after releasing it. Sends check their
 * preconditions under the lock, then call the virtual deliver hooks outside it; FakeWatchSession
 * overrides these hooks to record or reject. The process-wide default session is made on first use
 * and can be swapped by tests.
 */
#include "platform/system/WatchSession.h"

#include <utility>

#include "platform/foundation/SingletonRegistry.h"

namespace corvane::system {

using foundation::ErrorKind;
using foundation::makeError;

namespace {

std::mutex& defaultMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<WatchSession>& installedSession() {
  static std::shared_ptr<WatchSession> session;
  return session;
}

}  // namespace

std::shared_ptr<WatchSession> WatchSession::defaultSession() {
  std::lock_guard lock(defaultMutex());
  auto& session = installedSession();
  // After setDefaultSession(nullptr), the next call makes a fresh session, so nothing carries over
  // from the one a test installed.
  if (!session) session = create();
  return session;
}

void WatchSession::setDefaultSession(std::shared_ptr<WatchSession> session) {
  std::shared_ptr<WatchSession> previous;
  {
    std::lock_guard lock(defaultMutex());
    previous = std::exchange(installedSession(), std::move(session));
  }
  // `previous` may join its queue here, outside the lock.
}

std::shared_ptr<WatchSession> WatchSession::create() {
  // The constructor is not public, so std::make_shared cannot reach it. The session must live in a
  // shared_ptr for weak_from_this() in postToDelegate.
  return std::shared_ptr<WatchSession>(new WatchSession());
}

WatchSession::WatchSession() : WatchSession(Counterpart{}) {}

WatchSession::WatchSession(Counterpart watch) : counterpart_(watch) {}

WatchSession::~WatchSession() = default;

std::shared_ptr<WatchSessionDelegate> WatchSession::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

void WatchSession::setDelegate(std::weak_ptr<WatchSessionDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

void WatchSession::activate() {
  bool becameReachable = false;
  {
    std::lock_guard lock(mutex_);
    // Reachability is compared before and after. Activating a session whose watch is paired,
    // installed and reachable posts sessionReachabilityDidChange. A second activate() finds it
    // already reachable and posts only activationDidComplete.
    const bool wasReachable = isReachableLocked();
    state_ = WatchActivationState::Activated;
    becameReachable = !wasReachable && isReachableLocked();
  }
  // Posted after the lock is released, in order: activationDidComplete always comes before the
  // reachability callback.
  postToDelegate([](WatchSessionDelegate& delegate, WatchSession& session) {
    delegate.activationDidComplete(session, WatchActivationState::Activated, std::nullopt);
  });
  if (becameReachable) {
    postToDelegate([](WatchSessionDelegate& delegate, WatchSession& session) {
      delegate.sessionReachabilityDidChange(session);
    });
  }
}

WatchActivationState WatchSession::activationState() const {
  std::lock_guard lock(mutex_);
  return state_;
}

bool WatchSession::isPaired() const {
  std::lock_guard lock(mutex_);
  return counterpart_.paired;
}

bool WatchSession::isWatchAppInstalled() const {
  std::lock_guard lock(mutex_);
  return counterpart_.paired && counterpart_.appInstalled;
}

bool WatchSession::isReachable() const {
  std::lock_guard lock(mutex_);
  return isReachableLocked();
}

bool WatchSession::canSendLocked() const {
  return state_ == WatchActivationState::Activated && counterpart_.paired &&
         counterpart_.appInstalled;
}

bool WatchSession::isReachableLocked() const {
  return canSendLocked() && counterpart_.reachable;
}

foundation::Status WatchSession::updateApplicationContext(const json::Value& context) {
  {
    std::lock_guard lock(mutex_);
    // The checks run in this order, so an unactivated session reports "not activated" even when no
    // watch is paired.
    if (state_ != WatchActivationState::Activated) {
      return makeError(ErrorKind::Unavailable, "the watch session is not activated");
    }
    if (!counterpart_.paired) return makeError(ErrorKind::Unavailable, "no watch is paired");
    if (!counterpart_.appInstalled) {
      return makeError(ErrorKind::Unavailable, "the watch app is not installed");
    }
  }
  // The hook runs outside the lock. When it fails, its error is returned unchanged and the
  // previous context stays stored.
  if (auto delivered = deliverApplicationContext(context); !delivered) return delivered;
  std::lock_guard lock(mutex_);
  applicationContext_ = context;
  return foundation::ok();
}

json::Value WatchSession::applicationContext() const {
  std::lock_guard lock(mutex_);
  return applicationContext_;
}

void WatchSession::transferUserInfo(const json::Value& userInfo) {
  {
    std::lock_guard lock(mutex_);
    // When sending is not possible, the dictionary is dropped silently and the count is not
    // raised.
    if (!canSendLocked()) return;
    ++outstanding_;
  }
  deliverUserInfo(userInfo);
}

std::size_t WatchSession::outstandingUserInfoTransferCount() const {
  std::lock_guard lock(mutex_);
  return outstanding_;
}

void WatchSession::waitUntilIdle() {
  queue_.waitUntilIdle();
}

WatchSession::Counterpart WatchSession::counterpart() const {
  std::lock_guard lock(mutex_);
  return counterpart_;
}

void WatchSession::setCounterpart(Counterpart counterpart) {
  bool stateChanged = false;
  bool reachabilityChanged = false;
  {
    std::lock_guard lock(mutex_);
    const bool wasReachable = isReachableLocked();
    // Only paired and appInstalled count as a state change. setReachable(true) on an activated
    // fake posts one reachability callback. setPaired(false) while reachable posts the state
    // callback first, then the reachability one.
    stateChanged = counterpart.paired != counterpart_.paired ||
                   counterpart.appInstalled != counterpart_.appInstalled;
    counterpart_ = counterpart;
    reachabilityChanged = wasReachable != isReachableLocked();
  }
  if (stateChanged) {
    postToDelegate([](WatchSessionDelegate& delegate, WatchSession& session) {
      delegate.sessionWatchStateDidChange(session);
    });
  }
  if (reachabilityChanged) {
    postToDelegate([](WatchSessionDelegate& delegate, WatchSession& session) {
      delegate.sessionReachabilityDidChange(session);
    });
  }
}

void WatchSession::postToDelegate(std::function<void(WatchSessionDelegate&, WatchSession&)> work) {
  // The task holds the session weakly, so a queued callback does not keep it alive and does
  // nothing when the last owner has let go. The delegate is looked up when the task runs, so one
  // set after posting still receives it.
  queue_.post([weak = weak_from_this(), work = std::move(work)] {
    auto self = weak.lock();
    if (!self) return;
    if (auto delegate = self->delegate()) work(*delegate, *self);
  });
}

// The base accepts every context without sending it anywhere.
foundation::Status WatchSession::deliverApplicationContext(const json::Value&) {
  return foundation::ok();
}

void WatchSession::deliverUserInfo(const json::Value&) {}

// ---- FakeWatchSession ------------------------------------------------------------------------

std::shared_ptr<FakeWatchSession> FakeWatchSession::create() {
  return std::shared_ptr<FakeWatchSession>(new FakeWatchSession());
}

void FakeWatchSession::setReachable(bool reachable) {
  // Keeps paired and appInstalled and changes only reachable; setCounterpart decides which
  // callbacks follow.
  Counterpart watch = counterpart();
  watch.reachable = reachable;
  setCounterpart(watch);
}

void FakeWatchSession::setPaired(bool paired, bool appInstalled) {
  Counterpart watch = counterpart();
  watch.paired = paired;
  watch.appInstalled = appInstalled;
  setCounterpart(watch);
}

void FakeWatchSession::failApplicationContext(std::optional<foundation::Error> error) {
  std::lock_guard lock(recordMutex_);
  contextFailure_ = std::move(error);
}

std::vector<json::Value> FakeWatchSession::sentApplicationContexts() const {
  std::lock_guard lock(recordMutex_);
  return contexts_;
}

std::vector<json::Value> FakeWatchSession::transferredUserInfos() const {
  std::lock_guard lock(recordMutex_);
  return userInfos_;
}

foundation::Status FakeWatchSession::deliverApplicationContext(const json::Value& context) {
  std::lock_guard lock(recordMutex_);
  // While a failure is set, the error is returned and nothing is recorded, so
  // updateApplicationContext keeps the old context.
  if (contextFailure_) return *contextFailure_;
  contexts_.push_back(context);
  return foundation::ok();
}

void FakeWatchSession::deliverUserInfo(const json::Value& userInfo) {
  std::lock_guard lock(recordMutex_);
  userInfos_.push_back(userInfo);
}

namespace {
// Tests begin from the state of a fresh process (see SingletonRegistry).
[[maybe_unused]] const bool kWatchSessionResetRegistered = foundation::SingletonRegistry::add(
    "WatchSession", [] { WatchSession::setDefaultSession(nullptr); });
}  // namespace

}  // namespace corvane::system
