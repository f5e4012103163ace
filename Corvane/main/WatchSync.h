#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Corvane/main/SavedPlaces.h"
#include "platform/system/WatchSession.h"

namespace corvane::app {

// Sends the saved places to the companion watch: activates the default watch session each
// time the main screen comes on screen, sends after every weather answer and again whenever
// the watch becomes reachable. It is the session's delegate; nothing the watch sends is used,
// each callback prints its line.
//
// Owned by the main screen through a shared_ptr; the session holds it weakly. Called on the
// main thread; the session's callbacks arrive on the session's own queue, where they only
// print, and the reachability change hands the send to the main loop.
class WatchSync : public system::WatchSessionDelegate,
                  public std::enable_shared_from_this<WatchSync> {
 public:
  static std::shared_ptr<WatchSync> make(std::shared_ptr<SavedPlaces> places);

  // The default session, when the device supports one (stays as it was otherwise).
  const std::shared_ptr<system::WatchSession>& wcsession() const { return wcsession_; }

  void setupWatchSession();
  // Sends the saved places to a reachable, activated watch, as application context and then,
  // when the context was taken, as user info. A failed read sends nothing.
  void updateWatchData();

  void activationDidComplete(system::WatchSession& session, system::WatchActivationState state,
                             const std::optional<foundation::Error>& error) override;
  void sessionDidBecomeInactive(system::WatchSession& session) override;
  void sessionDidDeactivate(system::WatchSession& session) override;
  void sessionWatchStateDidChange(system::WatchSession& session) override;
  void sessionReachabilityDidChange(system::WatchSession& session) override;
  void didReceiveApplicationContext(system::WatchSession& session,
                                    const json::Value& context) override;
  void didReceiveMessage(system::WatchSession& session, const json::Value& message) override;
  void didReceiveMessageWithReply(system::WatchSession& session, const json::Value& message,
                                  std::function<void(json::Value)> replyHandler) override;
  void didReceiveMessageData(system::WatchSession& session, const std::string& data) override;
  void didReceiveMessageDataWithReply(system::WatchSession& session, const std::string& data,
                                      std::function<void(std::string)> replyHandler) override;
  void didFinishUserInfoTransfer(system::WatchSession& session, const json::Value& userInfo,
                                 const std::optional<foundation::Error>& error) override;
  void didReceiveUserInfo(system::WatchSession& session, const json::Value& userInfo) override;
  void didFinishFileTransfer(system::WatchSession& session, const std::string& file,
                             const std::optional<foundation::Error>& error) override;
  void didReceiveFile(system::WatchSession& session, const std::string& file) override;

 private:
  explicit WatchSync(std::shared_ptr<SavedPlaces> places) : places_(std::move(places)) {}

  std::shared_ptr<SavedPlaces> places_;
  std::shared_ptr<system::WatchSession> wcsession_;
};

}  // namespace corvane::app
