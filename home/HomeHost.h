#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "home/HomeScreenViewController.h"
#include "home/HostEnvironment.h"
#include "home/HostPage.h"
#include "home/LockScreenViewController.h"
#include "home/PlacedWidgetStore.h"
#include "home/TodayPageViewController.h"
#include "home/WidgetScheduler.h"
#include "platform/extensions/ExtensionBundleInfo.h"
#include "platform/widgets/OSVersion.h"

namespace corvane::home {

class WidgetPage;

// The pages the host shows, by the name `--page` takes: "home", "lock" (the lock screen) and
// "today" (the notification centre with the Today widget).
std::vector<std::string> hostPageNames();

// The stand-in for the phone's home screen. It shows one page per run and leaves the page's
// work to the page's own part:
//
// - "home" (HomePage): the placed home widgets (one of each in each of its families on first
//   start), their timelines run in the widget extension's process, the app's reload requests
//   followed. A tap on a widget opens the app (system::URLOpener); a long press edits it
//   (WidgetEditing): the intents extension's places are offered in a sheet, and the one
//   chosen is stored in the widget's configuration, after which the widget redraws for it.
// - "lock" (LockPage): the lock screen's widgets (one of each accessory widget on first start,
//   drawn in vibrant mode) and the live activity the app runs (LiveActivityPresenter), drawn
//   anew for each new content state the app stores and gone once it ends.
// - "today" (TodayPage): the notification centre with the Today widget.
//
// With a snapshot directory every picture drawn is also written there and each is logged
// with what it shows (HostSnapshots). Main thread.
class HomeHost {
 public:
  using ChannelFactory = HostEnvironment::ChannelFactory;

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
  std::shared_ptr<ui::ViewController> pageController() const { return page_->controller(); }
  // The page's controller by its kind (nullptr on the other pages).
  std::shared_ptr<HomeScreenViewController> homeScreen() const { return homeScreen_; }
  std::shared_ptr<LockScreenViewController> lockScreen() const { return lockScreen_; }
  // The notification centre's page (the page "today").
  std::shared_ptr<TodayPageViewController> todayPage() const { return todayPage_; }
  // Finds the page's extensions and starts them; the pictures follow on later turns.
  void start() { page_->start(); }
  // Edits a placed widget as a long press and a choice in the sheet do: the option named
  // `place` among those the intents extension offers (scripts and tests drive the host so).
  void editWidget(const std::string& id, const std::string& place) { page_->editWidget(id, place); }
  // Ends the extensions' processes.
  void stop() { page_->stop(); }

  // The page's placed widgets and their scheduler (none on the Today page).
  const PlacedWidgetStore& store() const;
  std::shared_ptr<WidgetScheduler> scheduler() const;
  // The widget extension in use (nullopt when none was found).
  const std::optional<extensions::ExtensionBundleInfo>& widgetExtension() const;

 private:
  HomeHost() = default;

  std::shared_ptr<HostPage> page_;
  std::shared_ptr<WidgetPage> widgetPage_;  // the home or lock page
  std::shared_ptr<HomeScreenViewController> homeScreen_;
  std::shared_ptr<LockScreenViewController> lockScreen_;
  std::shared_ptr<TodayPageViewController> todayPage_;
};

}  // namespace corvane::home
