#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Result.h"

namespace corvane::ui {

class Application;
class Window;

// A notification's user info, flattened to text.
using UserInfo = std::map<std::string, std::string>;
// Launch options (none are used; kept for the callback's shape).
using LaunchOptions = std::map<std::string, std::string>;
using OpenURLOptions = std::map<std::string, std::string>;

enum class BackgroundFetchResult { newData, noData, failed };

// The application's delegate: hears launching, the life-cycle moments, URLs and
// remote-notification registration. Made once by applicationMain and kept by the Application
// for the process's life. Every callback runs on the main thread; the base versions do what
// the phone does when a delegate leaves them out.
class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;

  // The delegate's window, set by applicationMain before launching finishes.
  std::shared_ptr<Window> window() const { return window_; }
  void setWindow(std::shared_ptr<Window> window) { window_ = std::move(window); }

  // Returns whether launching went well (the return value is recorded, not acted on).
  virtual bool didFinishLaunchingWithOptions(Application&, const LaunchOptions&) { return true; }
  virtual void applicationWillResignActive(Application&) {}
  virtual void applicationDidEnterBackground(Application&) {}
  virtual void applicationWillEnterForeground(Application&) {}
  virtual void applicationDidBecomeActive(Application&) {}
  virtual void applicationWillTerminate(Application&) {}
  // Whether the delegate handled the URL.
  virtual bool openURL(Application&, const std::string& /*url*/, const OpenURLOptions&) {
    return false;
  }
  virtual void didRegisterForRemoteNotificationsWithDeviceToken(Application&,
                                                                const std::vector<std::uint8_t>&) {}
  virtual void didFailToRegisterForRemoteNotificationsWithError(Application&,
                                                                const foundation::Error&) {}
  virtual void didReceiveRemoteNotification(Application&, const UserInfo&,
                                            std::function<void(BackgroundFetchResult)> completion) {
    completion(BackgroundFetchResult::noData);
  }
  virtual void didReceiveLocalNotification(Application&, const std::optional<UserInfo>&) {}
  virtual void performFetchWithCompletionHandler(
      Application&, std::function<void(BackgroundFetchResult)> completion) {
    completion(BackgroundFetchResult::noData);
  }

  // Delegate classes by name, for applicationMain's class-name form.
  using Factory = std::function<std::shared_ptr<ApplicationDelegate>()>;
  static void registerClass(std::string name, Factory factory);
  // A new delegate of the named class; nullptr when no class has that name.
  static std::shared_ptr<ApplicationDelegate> make(const std::string& name);

 private:
  std::shared_ptr<Window> window_;
};

}  // namespace corvane::ui
