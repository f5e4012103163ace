#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Window.h"

namespace corvane::ui {

enum class ApplicationState { active, inactive, background };

// The running application: its delegate, its key window, the badge, URL opening, remote
// notification registration and the app icon. One per process (`shared()`); main thread only.
class Application {
 public:
  static Application& shared();

  std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
  void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  std::shared_ptr<Window> keyWindow() const { return Window::keyWindow(); }
  ApplicationState applicationState() const { return state_; }
  // Moves to `state`, running the delegate's life-cycle callbacks on the way.
  void transitionTo(ApplicationState state);
  // How many times the app was brought to the foreground by a URL (tests).
  int foregroundRequests() const { return foregroundRequests_; }

  int applicationIconBadgeNumber() const { return badge_; }
  void setApplicationIconBadgeNumber(int number) { badge_ = number; }

  // Opens `url`. A URL of the app's own scheme goes to the delegate's openURL and brings the
  // app to the foreground whatever the delegate answers. Other URLs go to the URL handler
  // (installed by the system layer), when there is one. `completion(opened)` runs on the next
  // main-loop turn.
  void open(const std::string& url, std::function<void(bool)> completion = {});
  bool canOpenURL(const std::string& url) const;
  // The last kOpenedURLsKept URLs passed to open(), oldest first (tests). A long-running app
  // is handed URLs without end (every tap on a widget), so older ones are let go.
  static constexpr std::size_t kOpenedURLsKept = 64;
  const std::vector<std::string>& openedURLs() const { return opened_; }
  using URLHandler = std::function<bool(const std::string& url)>;
  // `canOpen` answers canOpenURL() for other URLs; without it any URL with a scheme counts.
  void setURLHandler(URLHandler handler, URLHandler canOpen = {}) {
    urlHandler_ = std::move(handler);
    urlCanOpen_ = std::move(canOpen);
  }
  // The app's own URL scheme ("corvane6499000001").
  static std::string ownScheme();
  // Whether `url` is of one of the app's own schemes.
  static bool isOwnURL(const std::string& url);

  // Asks for a push token. The answer comes on a later main-loop turn: the delegate's
  // didRegister... with the token when one is available (only when a test set one — there is
  // no push service here), else didFailToRegister... with an Unavailable error.
  void registerForRemoteNotifications();
  int remoteRegistrationRequests() const { return registrationRequests_; }
  void setRemoteNotificationTokenForTesting(std::optional<std::vector<std::uint8_t>> token) {
    testToken_ = std::move(token);
  }

  // Alternate app icons. The names are those the bundle declares (Info.json "CFBundleIcons" /
  // "CFBundleAlternateIcons"), unless a program or a test sets others; nullopt is the primary
  // icon ("CFBundlePrimaryIcon"). The choice is kept in System/app-icon.json and read back by
  // the next run. The completion of a change runs on a later main-loop turn, with an error for
  // an unknown name or when there are no alternate icons (the choice stays as it was).
  bool supportsAlternateIcons() const { return !availableAlternateIconNames().empty(); }
  const std::vector<std::string>& availableAlternateIconNames() const;
  void setAvailableAlternateIconNames(std::vector<std::string> names) {
    alternateIconNames_ = std::move(names);
  }
  const std::optional<std::string>& alternateIconName() const;
  void setAlternateIconName(std::optional<std::string> name,
                            std::function<void(std::optional<foundation::Error>)> completion = {});
  // The picture of the icon now shown: the alternate icon's name, else the primary icon's
  // ("images/<name>.png" of the bundle); empty when the bundle declares no icons.
  std::string iconImageName() const;

  // Tests: back to a fresh application (no delegate, badge 0, nothing opened).
  void resetForTesting();

 private:
  Application() = default;
  std::shared_ptr<ApplicationDelegate> delegate_;
  ApplicationState state_ = ApplicationState::inactive;
  int badge_ = 0;
  int foregroundRequests_ = 0;
  int registrationRequests_ = 0;
  std::vector<std::string> opened_;
  URLHandler urlHandler_;
  URLHandler urlCanOpen_;
  std::optional<std::vector<std::uint8_t>> testToken_;
  // Read from the bundle and System/ on first use.
  mutable std::optional<std::vector<std::string>> alternateIconNames_;
  mutable std::optional<std::string> primaryIcon_;
  mutable std::optional<std::optional<std::string>> alternateIcon_;
};

// How applicationMain runs.
struct ApplicationOptions {
  DeviceIdiom idiom = DeviceIdiom::phone;
  // Run for this many seconds and return (virtual seconds when the main loop's clock is
  // virtual); nullopt runs until the loop quits.
  std::optional<double> exitAfterSeconds;
  // Without a display nothing attaches to the window.
  bool headless = true;
  // Called with the window once the first scene is in it, when not headless: the renderer
  // attaches here (as a WindowObserver).
  std::function<void(Window&)> windowReady;
};

// Starts the application: makes the delegate, creates the window (given to the delegate),
// runs didFinishLaunchingWithOptions, installs the main storyboard's first scene as the
// window's root, makes the window key and visible, becomes active and runs the main loop.
// Returns 0 when the loop ends; 1 (with a console line) when the delegate class or the first
// scene is missing.
int applicationMain(int argc, char** argv, const ApplicationDelegate::Factory& delegateFactory,
                    const ApplicationOptions& options = {});
int applicationMain(int argc, char** argv, const std::string& delegateClassName,
                    const ApplicationOptions& options = {});

}  // namespace corvane::ui
