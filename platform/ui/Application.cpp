/*
 * Runs the application singleton: its lifecycle state changes, URL opening, remote-notification
 * registration and alternate-icon choice. applicationMain wires up the delegate, window and
 * storyboard before running the main loop. The work of open, registerForRemoteNotifications and
 * setAlternateIconName is posted to the main loop rather than done inline. Icon data is cached in
 * optionals filled on first use. resetForTesting clears these caches together with the delegate,
 * state, counters and handlers, and a registry hook runs that reset along with the storyboards'
 * reset.
 */
#include "platform/ui/Application.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/BoundedFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SingletonRegistry.h"
#include "platform/json/Value.h"
#include "platform/ui/Storyboard.h"

namespace corvane::ui {
namespace {

// Used as the app's own scheme when the bundle declares none.
constexpr const char* kDefaultScheme = "corvane6499000001";
constexpr const char* kIconFile = "app-icon.json";
constexpr const char* kIconKey = "alternateIconName";

// The bundle's "CFBundleIcons" entry, or an empty object.
json::Value bundleIcons() {
  auto icons = foundation::Bundle::main().infoValue("CFBundleIcons");
  return icons.isObject() ? icons : json::Value::object();
}

// The chosen alternate icon persists as a JSON file in the device's system directory.
std::filesystem::path iconChoiceFile() {
  return foundation::DeviceDirectory::systemDir() / kIconFile;
}

std::string schemeOf(const std::string& url) {
  const auto colon = url.find(':');
  if (colon == std::string::npos) return {};
  std::string scheme = url.substr(0, colon);
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return scheme;
}

bool isOwnScheme(const std::string& scheme) {
  if (scheme.empty()) return false;
  auto schemes = foundation::Bundle::main().urlSchemes();
  // Same fallback as ownScheme, so a bundle without schemes still recognises the default one.
  if (schemes.empty()) schemes.emplace_back(kDefaultScheme);
  // Declared schemes are lower-cased before comparing, so matching ignores case on both sides.
  return std::any_of(schemes.begin(), schemes.end(), [&scheme](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s == scheme;
  });
}

}  // namespace

Application& Application::shared() {
  static Application app;
  return app;
}

void Application::transitionTo(ApplicationState state) {
  // A change to the same state sends nothing. Callbacks go to the delegate held at entry, leave
  // before enter: active to background sends willResignActive then didEnterBackground, background
  // to active sends willEnterForeground then didBecomeActive, and inactive to active sends only
  // didBecomeActive.
  if (state == state_) return;
  auto d = delegate_;
  const ApplicationState from = state_;
  // The new state is stored before any callback, so a delegate reading it sees the destination.
  state_ = state;
  if (!d) return;
  if (from == ApplicationState::active) d->applicationWillResignActive(*this);
  if (state == ApplicationState::background) d->applicationDidEnterBackground(*this);
  if (from == ApplicationState::background) d->applicationWillEnterForeground(*this);
  if (state == ApplicationState::active) d->applicationDidBecomeActive(*this);
}

std::string Application::ownScheme() {
  auto schemes = foundation::Bundle::main().urlSchemes();
  return schemes.empty() ? std::string(kDefaultScheme) : schemes.front();
}

bool Application::isOwnURL(const std::string& url) {
  return isOwnScheme(schemeOf(url));
}

bool Application::canOpenURL(const std::string& url) const {
  if (isOwnScheme(schemeOf(url))) return true;
  // A foreign URL needs an installed handler and a scheme; without a can-open predicate, any such
  // URL is accepted.
  if (!urlHandler_ || schemeOf(url).empty()) return false;
  return !urlCanOpen_ || urlCanOpen_(url);
}

void Application::open(const std::string& url, std::function<void(bool)> completion) {
  // The history keeps at most kOpenedURLsKept entries and drops the oldest; the URL is recorded
  // even if it then fails to open.
  if (opened_.size() == kOpenedURLsKept) opened_.erase(opened_.begin());
  opened_.push_back(url);
  const bool own = isOwnScheme(schemeOf(url));
  foundation::MainLoop::main().async([this, url, own, completion = std::move(completion)] {
    bool opened = false;
    if (own) {
      // The app comes forward whatever its delegate answers.
      if (delegate_) delegate_->openURL(*this, url, {});
      // An own-scheme open counts a foreground request and always reports success.
      ++foregroundRequests_;
      transitionTo(ApplicationState::active);
      opened = true;
    } else if (urlHandler_) {
      // A foreign URL counts as opened only if the handler says so; with no handler the completion
      // gets false.
      opened = urlHandler_(url);
    }
    if (completion) completion(opened);
  });
}

void Application::registerForRemoteNotifications() {
  ++registrationRequests_;
  // The test token is taken at the call; a delegate missing at delivery time hears nothing.
  foundation::MainLoop::main().async([this, token = testToken_] {
    if (!delegate_) return;
    if (token) {
      delegate_->didRegisterForRemoteNotificationsWithDeviceToken(*this, *token);
    } else {
      delegate_->didFailToRegisterForRemoteNotificationsWithError(
          *this, foundation::makeError(foundation::ErrorKind::Unavailable,
                                       "remote notifications are not available on this device"));
    }
  });
}

const std::vector<std::string>& Application::availableAlternateIconNames() const {
  // Computed once: the keys of CFBundleAlternateIcons, sorted, or empty when the entry is missing
  // or is not an object.
  if (!alternateIconNames_) {
    std::vector<std::string> names;
    if (const auto alternates = bundleIcons()["CFBundleAlternateIcons"]; alternates.isObject()) {
      names = alternates.keys();
      std::sort(names.begin(), names.end());
    }
    alternateIconNames_ = std::move(names);
  }
  return *alternateIconNames_;
}

const std::optional<std::string>& Application::alternateIconName() const {
  if (!alternateIcon_) {
    // A name that the bundle no longer declares (or a damaged file) falls back to the primary
    // icon.
    std::optional<std::string> chosen;
    // A missing or unreadable file, a non-string value or a stored null all leave the primary icon
    // in use.
    if (const auto stored = foundation::BoundedFile::readJsonObject(
            iconChoiceFile(), {}, "System/" + std::string(kIconFile))) {
      if ((*stored)[kIconKey].isString()) {
        const auto& names = availableAlternateIconNames();
        const auto name = (*stored)[kIconKey].asText();
        if (std::find(names.begin(), names.end(), name) != names.end()) chosen = name;
      }
    }
    alternateIcon_ = std::move(chosen);
  }
  return *alternateIcon_;
}

std::string Application::iconImageName() const {
  if (const auto& alternate = alternateIconName()) return *alternate;
  // Cached as an empty string when the bundle names no primary icon.
  if (!primaryIcon_) {
    const auto name = bundleIcons()["CFBundlePrimaryIcon"]["CFBundleIconName"];
    primaryIcon_ = name.isString() ? name.asText() : std::string();
  }
  return *primaryIcon_;
}

void Application::setAlternateIconName(
    std::optional<std::string> name,
    std::function<void(std::optional<foundation::Error>)> completion) {
  // All checks and the write happen on a later turn, and the completion gets nullopt on success.
  foundation::MainLoop::main().async([this, name = std::move(name),
                                      completion = std::move(completion)] {
    std::optional<foundation::Error> error;
    const auto& names = availableAlternateIconNames();
    // Unsupported icons are refused first, then unknown names; nullopt asks for the primary icon
    // and is stored as a JSON null.
    if (!supportsAlternateIcons()) {
      error = foundation::makeError(foundation::ErrorKind::Unavailable,
                                    "alternate icons are not supported");
    } else if (name && std::find(names.begin(), names.end(), *name) == names.end()) {
      error = foundation::makeError(foundation::ErrorKind::NotFound,
                                    "no alternate icon named " + *name);
    } else {
      const auto stored =
          json::Value::object({{kIconKey, name ? json::Value(*name) : json::Value()}});
      auto text = stored.renderPretty(2);
      // Never what the reader would refuse.
      auto taken = text ? foundation::BoundedFile::parseJsonObject(*text, {})
                        : foundation::Result<json::Value>(text.error());
      // Any failure to render, re-parse or write ends up in error, and the file is replaced
      // atomically or not at all.
      auto written =
          taken ? foundation::DeviceDirectory::writeFileAtomically(iconChoiceFile(), *text + "\n")
                : foundation::Status(taken.error());
      if (written) {
        // The cache changes only after a successful write, so alternateIconName stays in line with
        // the file.
        alternateIcon_ = name;
      } else {
        error = written.error();
      }
    }
    if (completion) completion(error);
  });
}

void Application::resetForTesting() {
  delegate_.reset();
  state_ = ApplicationState::inactive;
  badge_ = 0;
  foregroundRequests_ = 0;
  registrationRequests_ = 0;
  opened_.clear();
  urlHandler_ = nullptr;
  urlCanOpen_ = nullptr;
  testToken_.reset();
  alternateIconNames_.reset();
  primaryIcon_.reset();
  alternateIcon_.reset();
}

int applicationMain(int, char**, const ApplicationDelegate::Factory& delegateFactory,
                    const ApplicationOptions& options) {
  // A missing factory, or one that returns null, ends with status 1 before any window exists.
  auto delegate = delegateFactory ? delegateFactory() : nullptr;
  if (!delegate) {
    foundation::Console::print("applicationMain: the application delegate could not be created");
    return 1;
  }
  auto& app = Application::shared();
  app.setDelegate(delegate);
  // The window is made and handed to the delegate before didFinishLaunchingWithOptions, which runs
  // before the storyboard's first controller is made.
  auto window = Window::make(Window::sizeFor(options.idiom));
  delegate->setWindow(window);

  delegate->didFinishLaunchingWithOptions(app, {});

  const Storyboard storyboard = Storyboard::main();
  auto root = storyboard.instantiateInitialViewController();
  // When there is no first scene, the message names the unregistered identifier if the storyboard
  // has one; the delegate has already been told it finished launching.
  if (!root) {
    const auto id = storyboard.initialSceneIdentifier();
    foundation::Console::print("applicationMain: the storyboard \"" + storyboard.name() +
                               "\" has no first scene" +
                               (id ? " (scene \"" + *id + "\" is not registered)" : std::string()));
    return 1;
  }
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  // The app becomes active only after the window is key and visible, and windowReady is skipped
  // when headless.
  app.transitionTo(ApplicationState::active);
  if (!options.headless && options.windowReady) options.windowReady(*window);

  auto& loop = foundation::MainLoop::main();
  // With exitAfterSeconds the loop runs for that long, otherwise until it stops; then
  // applicationWillTerminate runs and status 0 is returned.
  if (options.exitAfterSeconds) {
    loop.runFor(*options.exitAfterSeconds);
  } else {
    loop.run();
  }
  delegate->applicationWillTerminate(app);
  return 0;
}

int applicationMain(int argc, char** argv, const std::string& delegateClassName,
                    const ApplicationOptions& options) {
  // Looks the delegate class up by name, then reuses the factory overload with a factory that
  // returns the delegate it found.
  auto delegate = ApplicationDelegate::make(delegateClassName);
  if (!delegate) {
    foundation::Console::print("applicationMain: no application delegate class named \"" +
                               delegateClassName + "\"");
    return 1;
  }
  return applicationMain(
      argc, argv, [&delegate] { return delegate; }, options);
}

namespace {
// Tests begin from the state of a fresh process (see SingletonRegistry).
[[maybe_unused]] const bool kApplicationResetRegistered =
    foundation::SingletonRegistry::add("Application", [] {
      Application::shared().resetForTesting();
      // The storyboards' scenes are the application's too.
      Storyboard::resetForTesting();
    });
}  // namespace

}  // namespace corvane::ui
