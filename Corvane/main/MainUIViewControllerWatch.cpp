// The saved places sent to the companion watch.

#include "Corvane/foundation/GlobalConfig.h"
#include "Corvane/main/MainUIViewController.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"

namespace corvane::app {

using foundation::Console;

// When watch sessions are unsupported, wcsession stays unset and every later updateWatchData
// returns at once. The delegate is set, weakly, before activate so the activation callbacks reach
// this screen.
void MainUIViewController::setupWatchSession() {
  if (!system::WatchSession::isSupported()) {
    Console::print("Watch is not supported");
    return;
  }
  // The default session is stored so updateWatchData can check it and send through it later.
  wcsession = system::WatchSession::defaultSession();
  auto self = std::static_pointer_cast<MainUIViewController>(shared_from_this());
  wcsession->setDelegate(std::weak_ptr<system::WatchSessionDelegate>(self));
  wcsession->activate();
  Console::print("Watch isSupported");
}

void MainUIViewController::updateWatchData() {
  // Sends only when a session exists, the watch is reachable and activation has finished.
  // Otherwise the call returns without reading the database.
  if (!wcsession || !wcsession->isReachable() ||
      wcsession->activationState() != system::WatchActivationState::Activated) {
    return;
  }
  // A failed read is not an empty list: telling the watch "no places" would be wrong.
  auto rows = db().readAllCities();
  if (!rows.ok()) return;
  // The whole list of city rows becomes one pretty-printed JSON text. That text is the only value
  // in the message, under watchMessageKey.
  auto text = json::Value::array(*rows).renderPretty();
  if (!text.ok()) return;
  const json::Value message =
      json::Value::object({{std::string(GlobalConfig::watchMessageKey), *text}});
  // The same message goes out twice: first as application context, then as a user-info transfer.
  // If the context update fails, the transfer is skipped and nothing is logged.
  if (!wcsession->updateApplicationContext(message).ok()) return;
  wcsession->transferUserInfo(message);
  Console::print("update watch data");
}

// This callback and the session-state ones after it only log; none of them changes the screen or
// the session.
void MainUIViewController::activationDidComplete(system::WatchSession&,
                                                 system::WatchActivationState,
                                                 const std::optional<foundation::Error>&) {
  Console::print("watch activationDidCompleteWith");
}

void MainUIViewController::sessionDidBecomeInactive(system::WatchSession&) {
  Console::print("watch sessionDidBecomeInactive");
}

void MainUIViewController::sessionDidDeactivate(system::WatchSession&) {
  Console::print("watch sessionDidDeactivate");
}

void MainUIViewController::sessionWatchStateDidChange(system::WatchSession&) {
  Console::print("watch sessionWatchStateDidChange");
}

// Becoming reachable resends the saved places. Losing reachability only logs.
void MainUIViewController::sessionReachabilityDidChange(system::WatchSession& session) {
  const bool reachable = session.isReachable();
  Console::print(std::string("watch sessionReachabilityDidChange session.isReachable:") +
                 (reachable ? "true" : "false"));
  if (!reachable) return;
  // This runs on the session's queue; the screen, its database helper and its session field
  // belong to the main thread, so the send happens there.
  std::weak_ptr<MainUIViewController> weak =
      std::static_pointer_cast<MainUIViewController>(shared_from_this());
  // The weak capture lets a queued send die quietly if the screen is gone by the time the main
  // loop runs it.
  foundation::MainLoop::main().async([weak] {
    if (auto self = weak.lock()) self->updateWatchData();
  });
}

// Every incoming message, data, user-info or file callback from here down is only logged. Any
// reply handler is never called.
void MainUIViewController::didReceiveApplicationContext(system::WatchSession&, const json::Value&) {
  Console::print("watch didReceiveApplicationContext");
}

void MainUIViewController::didReceiveMessage(system::WatchSession&, const json::Value&) {
  Console::print("watch didReceiveMessage");
}

void MainUIViewController::didReceiveMessageWithReply(system::WatchSession&, const json::Value&,
                                                      std::function<void(json::Value)>) {
  Console::print("watch didReceiveMessage replyHandler");
}

void MainUIViewController::didReceiveMessageData(system::WatchSession&, const std::string&) {
  Console::print("watch didReceiveMessageData");
}

void MainUIViewController::didReceiveMessageDataWithReply(system::WatchSession&, const std::string&,
                                                          std::function<void(std::string)>) {
  Console::print("watch didReceiveMessageData replyHandler");
}

void MainUIViewController::didFinishUserInfoTransfer(system::WatchSession&, const json::Value&,
                                                     const std::optional<foundation::Error>&) {
  Console::print("watch didFinish userInfoTransfer");
}

void MainUIViewController::didReceiveUserInfo(system::WatchSession&, const json::Value&) {
  Console::print("watch didReceiveUserInfo");
}

void MainUIViewController::didFinishFileTransfer(system::WatchSession&, const std::string&,
                                                 const std::optional<foundation::Error>&) {
  Console::print("watch didFinish fileTransfer");
}

void MainUIViewController::didReceiveFile(system::WatchSession&, const std::string&) {
  Console::print("watch didReceive file");
}

}  // namespace corvane::app
