/*
 * Handles the application's launch and notification callbacks. At launch it holds the main loop,
 * becomes the notification centre's delegate, requests notification permission, clears the badge
 * and starts the audio session. Remote and local notifications clear the badge and print their
 * payload as sorted one-line JSON. Background fetches and remote notifications always report no
 * data, and the device token is logged as hex text.
 */
#include "Corvane/shell/AppDelegate.h"

#include <utility>

#include "Corvane/foundation/PublicFunction.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"
#include "platform/json/Value.h"
#include "platform/ui/Application.h"

namespace corvane::app {

namespace {

// One line of JSON, keys in name order; text that is not UTF-8 is printed with U+FFFD.
std::string dictionaryText(const json::Value& dictionary) {
  // An indent of -1 renders a single line, and sorted keys keep the output stable between runs; if
  // rendering fails, "{}" is printed.
  return dictionary.render({/*indent=*/-1, /*sortedKeys=*/true, /*lenient=*/true}).valueOr("{}");
}

std::string userInfoText(const ui::UserInfo& userInfo) {
  json::Value dictionary = json::Value::object();
  // Each entry is copied into a JSON object so that dictionaryText can render it.
  for (const auto& [key, value] : userInfo) dictionary.set(key, value);
  return dictionaryText(dictionary);
}

}  // namespace

void AppDelegate::registerClass() {
  // The factory lets the platform create the delegate by class name, under the shared_ptr that
  // weak_from_this needs at launch.
  ui::ApplicationDelegate::registerClass(kClassName,
                                         [] { return std::make_shared<AppDelegate>(); });
}

bool AppDelegate::didFinishLaunchingWithOptions(ui::Application& application,
                                                const ui::LaunchOptions&) {
  // The launch screen stays up while the main thread is held; nothing else runs meanwhile.
  foundation::MainLoop::main().hold(kLaunchHoldSeconds);
  auto& center = system::NotificationCenter::current();
  // The centre receives only a weak reference to this delegate.
  center.setDelegate(weak_from_this());
  // The launch does not wait for the answer; it arrives on the centre's own thread.
  center.requestAuthorization(system::NotificationOptions::all(),
                              PublicFunction::handleNotificationAuthorization);
  // The badge is cleared at launch, just as it is on every notification.
  application.setApplicationIconBadgeNumber(0);
  PublicFunction::activateAudioSession();
  return true;
}

bool AppDelegate::openURL(ui::Application&, const std::string&, const ui::OpenURLOptions&) {
  // No URL is handled; returning false reports that the open was not performed.
  return false;
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(
    ui::Application&, const std::vector<std::uint8_t>& token) {
  PublicFunction::logDeviceToken(deviceTokenString(token));
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(ui::Application&,
                                                                   const foundation::Error& error) {
  foundation::Console::print("Error = " + error.message);
}

void AppDelegate::didReceiveRemoteNotification(
    ui::Application& application, const ui::UserInfo& userInfo,
    std::function<void(ui::BackgroundFetchResult)> completion) {
  application.setApplicationIconBadgeNumber(0);
  foundation::Console::print(userInfoText(userInfo));
  // The completion may be empty; noData is reported because nothing is fetched.
  if (completion) completion(ui::BackgroundFetchResult::noData);
}

void AppDelegate::didReceiveLocalNotification(ui::Application& application,
                                              const std::optional<ui::UserInfo>& userInfo) {
  application.setApplicationIconBadgeNumber(0);
  if (userInfo) foundation::Console::print(userInfoText(*userInfo));
}

void AppDelegate::performFetchWithCompletionHandler(
    ui::Application&, std::function<void(ui::BackgroundFetchResult)> completion) {
  if (completion) completion(ui::BackgroundFetchResult::noData);
}

void AppDelegate::willPresent(system::NotificationCenter&, const system::Notification& notification,
                              std::function<void(system::NotificationOptions)> completion) {
  foundation::Console::print("User Info = " + dictionaryText(notification.userInfo));
  // Every option is passed back, so the notification is presented in full while the app is in
  // front.
  completion(system::NotificationOptions::all());
}

void AppDelegate::didReceive(system::NotificationCenter&,
                             const system::NotificationResponse& response,
                             std::function<void()> completion) {
  foundation::Console::print("User Info = " + dictionaryText(response.notification.userInfo));
  // The completion tells the centre that handling has finished, and it is called after the payload
  // is printed.
  completion();
}

std::string AppDelegate::deviceTokenString(const std::vector<std::uint8_t>& token) {
  return PublicFunction::hexFromBytes(token);
}

}  // namespace corvane::app
