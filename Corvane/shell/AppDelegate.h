#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/NotificationCenter.h"
#include "platform/ui/ApplicationDelegate.h"

namespace corvane::app {

// The application's delegate and the notification centre's. At launch it holds the launch
// screen for a second, asks for notification permission (registering for remote
// notifications when granted), clears the badge and activates the audio session; afterwards
// it only logs what the system reports. It keeps no state beyond the window.
//
// Made by applicationMain under the class name "AppDelegate" (registerClass()); lives for the
// process. Every callback runs on the main thread.
class AppDelegate : public ui::ApplicationDelegate,
                    public system::NotificationCenterDelegate,
                    public std::enable_shared_from_this<AppDelegate> {
 public:
  static constexpr const char* kClassName = "AppDelegate";
  static constexpr double kLaunchHoldSeconds = 1.0;

  // Makes the class known to applicationMain by name.
  static void registerClass();

  bool didFinishLaunchingWithOptions(ui::Application& application,
                                     const ui::LaunchOptions& options) override;
  bool openURL(ui::Application& application, const std::string& url,
               const ui::OpenURLOptions& options) override;
  void didRegisterForRemoteNotificationsWithDeviceToken(
      ui::Application& application, const std::vector<std::uint8_t>& token) override;
  void didFailToRegisterForRemoteNotificationsWithError(ui::Application& application,
                                                        const foundation::Error& error) override;
  // Both fetch callbacks report "no data": the app does no background work, and the system
  // expects every completion to be called.
  void didReceiveRemoteNotification(
      ui::Application& application, const ui::UserInfo& userInfo,
      std::function<void(ui::BackgroundFetchResult)> completion) override;
  void didReceiveLocalNotification(ui::Application& application,
                                   const std::optional<ui::UserInfo>& userInfo) override;
  void performFetchWithCompletionHandler(
      ui::Application& application,
      std::function<void(ui::BackgroundFetchResult)> completion) override;

  void willPresent(system::NotificationCenter& center, const system::Notification& notification,
                   std::function<void(system::NotificationOptions)> completion) override;
  void didReceive(system::NotificationCenter& center, const system::NotificationResponse& response,
                  std::function<void()> completion) override;

  // The device token as text: two lower-case hex digits a byte, no separator.
  static std::string deviceTokenString(const std::vector<std::uint8_t>& token);
};

}  // namespace corvane::app
