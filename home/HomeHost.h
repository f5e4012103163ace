#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "home/HomeScreenViewController.h"
#include "home/LiveActivityWatcher.h"
#include "home/LockScreenViewController.h"
#include "home/PlacedWidgetStore.h"
#include "home/ReloadWatcher.h"
#include "home/TodayPageViewController.h"
#include "home/WidgetScheduler.h"
#include "platform/extensions/ExtensionBundleInfo.h"
#include "platform/extensions/ExtensionChannel.h"
#include "platform/extensions/TodayWidgetService.h"
#include "platform/extensions/WidgetExtensionClient.h"
#include "platform/foundation/Backoff.h"
#include "platform/foundation/MainLoop.h"
#include "platform/intents/WidgetConfigurationService.h"
#include "platform/widgets/OSVersion.h"

namespace corvane::home {

// The pages the host shows, by the name `--page` takes: "home", "lock" (the lock screen) and
// "today" (the notification centre with the Today widget).
std::vector<std::string> hostPageNames();

// The stand-in for the phone's home screen: finds the widget extension, keeps the placed
// widgets (placing one of each home widget in each of its families on first start), runs
// their timelines in the extension's process, follows the app's reload requests, and shows
// the pictures on its page. Tapping a widget opens the app (system::URLOpener). A long press
// edits the widget: the intents extension's places are offered in a sheet, and the one chosen
// is stored in the widget's configuration, after which the widget redraws for it.
//
// On the lock page it shows the lock screen's widgets instead (one of each accessory widget on
// first start, drawn in vibrant mode) and the live activity the app runs, drawn anew for each
// new content state the app stores and gone once it ends.
//
// With a snapshot directory every picture drawn is also written there as
// "widget-<id>-<kind>-<family>.png" (a live activity's as "activity-<presentation>.png"), and
// each is logged with what it shows. Main thread.
class HomeHost : public std::enable_shared_from_this<HomeHost> {
 public:
  // How the host reaches an extension: a runner process by default; tests answer in-process.
  using ChannelFactory = std::function<std::shared_ptr<extensions::ExtensionChannel>(
      const extensions::ExtensionBundleInfo&)>;

  struct Options {
    std::string page = "home";
    double scale = 1;
    std::optional<std::filesystem::path> snapshotDir;
    std::filesystem::path extensionsDir;
    widgets::OSVersion osVersion = widgets::OSVersion::current();
    ChannelFactory channelFactory;  // empty: a runner process per extension
  };

  static std::shared_ptr<HomeHost> make(Options options);
  ~HomeHost();

  // The page's controller, to be the window's root.
  std::shared_ptr<ui::ViewController> pageController() const;
  // The page's controller by its kind (nullptr on the other pages).
  // The notification centre's page (the page "today").
  std::shared_ptr<TodayPageViewController> todayPage() const { return todayPage_; }
  std::shared_ptr<HomeScreenViewController> homeScreen() const { return homeScreen_; }
  std::shared_ptr<LockScreenViewController> lockScreen() const { return lockScreen_; }
  // Finds the widget extension and starts the widgets; the pictures follow on later turns.
  void start();
  // Edits a placed widget as a long press and a choice in the sheet do: the option named
  // `place` among those the intents extension offers (scripts and tests drive the host so).
  void editWidget(const std::string& id, const std::string& place);
  // Ends the extensions' processes.
  void stop();

  const PlacedWidgetStore& store() const { return store_; }
  std::shared_ptr<WidgetScheduler> scheduler() const { return scheduler_; }
  // The widget extension in use (nullopt when none was found).
  const std::optional<extensions::ExtensionBundleInfo>& widgetExtension() const {
    return extension_;
  }

 private:
  explicit HomeHost(Options options) : options_(std::move(options)) {}
  void describeWidgets();
  void bundleDescribed(foundation::Result<extensions::WidgetBundleDescription> bundle);
  // Prints `failure` and calls `attempt` again after the next wait of retryDelay_.
  void retryLater(void (HomeHost::*attempt)(), const std::string& failure);
  void loadToday();
  void pictureDrawn(const PlacedWidget& widget, const extensions::DrawnWidget& picture,
                    WidgetScheduler::PictureKind kind);
  void openApp(const PlacedWidget* widget);
  void activityChanged(const std::optional<system::LiveActivity>& activity);
  void activityDrawn(widgets::ActivityPresentation presentation,
                     const extensions::DrawnWidget& picture);
  bool onLockScreen() const { return lockScreen_ != nullptr; }
  void startConfigurations();
  void editWidget(const PlacedWidget& widget);
  // Shows the sheet of places for widget `id` (and writes it with --snapshot).
  void presentPlaces(const std::string& id, const std::string& widgetName,
                     std::vector<intents::INObject> places);
  void placeChosen(const std::string& id, const intents::INObject* option);
  void showHomeWidgets();
  void startToday();
  void showTodayMode(ui::WidgetDisplayMode mode);
  void drawToday();
  void tapToday(ui::Point point);

  Options options_;
  // The extension's first answer (describe, or the Today widget's load) is asked for again
  // until it comes, at waits doubling to a minute.
  foundation::Backoff retryDelay_{1, 60};
  std::shared_ptr<foundation::Timer> retry_;
  PlacedWidgetStore store_;
  std::optional<extensions::ExtensionBundleInfo> extension_;
  std::shared_ptr<extensions::ExtensionChannel> channel_;
  std::shared_ptr<extensions::WidgetExtensionClient> client_;
  std::shared_ptr<WidgetScheduler> scheduler_;
  std::unique_ptr<ReloadWatcher> reloads_;
  std::shared_ptr<HomeScreenViewController> homeScreen_;
  // The lock screen page and the live activity it shows.
  std::shared_ptr<LockScreenViewController> lockScreen_;
  std::unique_ptr<LiveActivityWatcher> activities_;
  std::uint64_t activitySerial_ = 0;  // the activity state whose pictures count
  // Widget editing: the intents extension's process and the service that stores a choice.
  std::map<std::string, std::string> names_;  // widget names by kind
  std::shared_ptr<extensions::ExtensionChannel> intentsChannel_;
  std::unique_ptr<intents::WidgetConfigurationService> configurations_;
  // The notification centre: the Today widget's process and what its page shows.
  std::shared_ptr<TodayPageViewController> todayPage_;
  std::shared_ptr<extensions::ExtensionChannel> todayChannel_;
  std::shared_ptr<extensions::TodayWidgetClient> todayClient_;
  ui::WidgetDisplayMode todayMode_ = ui::WidgetDisplayMode::compact;
  std::shared_ptr<foundation::Timer> todayRedraw_;
  std::string todayShown_;  // the texts last logged
  // An edit asked for before the widgets were placed: widget id and place.
  std::optional<std::pair<std::string, std::string>> pendingEdit_;
};

}  // namespace corvane::home
