/*
 * Keeps the companion watch supplied with the saved places: setupWatchSession activates the
 * default session and makes this object its delegate, updateWatchData sends the places' JSON text
 * under the configured key, and a reachability change queues that send on the main loop. The
 * remaining delegate callbacks only print a console line. setupWatchSession must run before any
 * send, since updateWatchData does nothing while wcsession_ is empty.
 */
#include "Corvane/main/WatchSync.h"

#include "Corvane/foundation/GlobalConfig.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"

namespace corvane::app {

using foundation::Console;

// The constructor is private so every instance is owned by a shared_ptr, which shared_from_this in
// setupWatchSession and weak_from_this in the reachability callback both require.
std::shared_ptr<WatchSync> WatchSync::make(std::shared_ptr<SavedPlaces> places) {
  return std::shared_ptr<WatchSync>(new WatchSync(std::move(places)));
}

void WatchSync::setupWatchSession() {
  // Here wcsession_ is left unchanged, so if it was never set every later updateWatchData returns
  // at once.
  if (!system::WatchSession::isSupported()) {
    Console::print("Watch is not supported");
    return;
  }
  wcsession_ = system::WatchSession::defaultSession();
  // Handed over as a weak_ptr: the session is not given ownership of this object.
  wcsession_->setDelegate(std::weak_ptr<system::WatchSessionDelegate>(shared_from_this()));
  wcsession_->activate();
  Console::print("Watch isSupported");
}

void WatchSync::updateWatchData() {
  // Sends only to a watch that is both reachable and activated; otherwise the table is not read at
  // all.
  if (!wcsession_ || !wcsession_->isReachable() ||
      wcsession_->activationState() != system::WatchActivationState::Activated) {
    return;
  }
  // A failed read is not an empty list: telling the watch "no places" would be wrong.
  auto text = places_->text();
  if (!text.ok()) return;
  // The whole list travels as one string value inside a one-key object, not as a nested JSON
  // array.
  const json::Value message =
      json::Value::object({{std::string(GlobalConfig::watchMessageKey), *text}});
  // User info is queued only after the application context was accepted, so a failed update sends
  // neither.
  if (!wcsession_->updateApplicationContext(message).ok()) return;
  wcsession_->transferUserInfo(message);
  Console::print("update watch data");
}

void WatchSync::activationDidComplete(system::WatchSession&, system::WatchActivationState,
                                      const std::optional<foundation::Error>&) {
  Console::print("watch activationDidCompleteWith");
}

void WatchSync::sessionDidBecomeInactive(system::WatchSession&) {
  Console::print("watch sessionDidBecomeInactive");
}

void WatchSync::sessionDidDeactivate(system::WatchSession&) {
  Console::print("watch sessionDidDeactivate");
}

void WatchSync::sessionWatchStateDidChange(system::WatchSession&) {
  Console::print("watch sessionWatchStateDidChange");
}

void WatchSync::sessionReachabilityDidChange(system::WatchSession& session) {
  const bool reachable = session.isReachable();
  Console::print(std::string("watch sessionReachabilityDidChange session.isReachable:") +
                 (reachable ? "true" : "false"));
  if (!reachable) return;
  // This runs on the session's queue; the database helper and the session field belong to
  // the main thread, so the send happens there.
  std::weak_ptr<WatchSync> weak = weak_from_this();
  foundation::MainLoop::main().async([weak] {
    // The lock skips the send if the owner released this object before the main loop ran the task.
    if (auto self = weak.lock()) self->updateWatchData();
  });
}

void WatchSync::didReceiveApplicationContext(system::WatchSession&, const json::Value&) {
  Console::print("watch didReceiveApplicationContext");
}

void WatchSync::didReceiveMessage(system::WatchSession&, const json::Value&) {
  Console::print("watch didReceiveMessage");
}

void WatchSync::didReceiveMessageWithReply(system::WatchSession&, const json::Value&,
                                           std::function<void(json::Value)>) {
  Console::print("watch didReceiveMessage replyHandler");
}

void WatchSync::didReceiveMessageData(system::WatchSession&, const std::string&) {
  Console::print("watch didReceiveMessageData");
}

void WatchSync::didReceiveMessageDataWithReply(system::WatchSession&, const std::string&,
                                               std::function<void(std::string)>) {
  Console::print("watch didReceiveMessageData replyHandler");
}

void WatchSync::didFinishUserInfoTransfer(system::WatchSession&, const json::Value&,
                                          const std::optional<foundation::Error>&) {
  Console::print("watch didFinish userInfoTransfer");
}

void WatchSync::didReceiveUserInfo(system::WatchSession&, const json::Value&) {
  Console::print("watch didReceiveUserInfo");
}

void WatchSync::didFinishFileTransfer(system::WatchSession&, const std::string&,
                                      const std::optional<foundation::Error>&) {
  Console::print("watch didFinish fileTransfer");
}

void WatchSync::didReceiveFile(system::WatchSession&, const std::string&) {
  Console::print("watch didReceive file");
}

}  // namespace corvane::app
