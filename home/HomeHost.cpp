/*
 * Builds the host for the one page named in the options and answers for it. make packs the options
 * into a HostEnvironment and a HostSnapshots, hands both to the chosen page, and keeps the page
 * both as a general HostPage and under its specific controller pointer. Store, scheduler and
 * extension come from the widget page. On the Today page there is no widget page, so they come
 * from static empty values instead.
 */
#include "home/HomeHost.h"

#include "home/HomePage.h"
#include "home/LockPage.h"
#include "home/TodayPage.h"

namespace corvane::home {

std::vector<std::string> hostPageNames() {
  return {std::string(HomePage::kPageName), std::string(LockPage::kPageName),
          std::string(TodayPage::kPageName)};
}

std::shared_ptr<HomeHost> HomeHost::make(Options options) {
  std::shared_ptr<HomeHost> host(new HomeHost());
  HostEnvironment environment{options.scale, options.extensionsDir, options.osVersion,
                              std::move(options.channelFactory)};
  auto snapshots = std::make_shared<HostSnapshots>(options.snapshotDir, options.scale);
  // The one place that tells the pages apart: each page runs itself from here on.
  if (options.page == LockPage::kPageName) {
    auto lock = LockPage::make(std::move(environment), std::move(snapshots));
    host->lockScreen_ = lock->screen();
    host->widgetPage_ = lock;
    host->page_ = lock;
  } else if (options.page == TodayPage::kPageName) {
    auto today = TodayPage::make(std::move(environment), std::move(snapshots));
    host->todayPage_ = today->screen();
    host->page_ = today;
  } else {
    auto home = HomePage::make(std::move(environment), std::move(snapshots));
    host->homeScreen_ = home->screen();
    host->widgetPage_ = home;
    host->page_ = home;
  }
  return host;
}

HomeHost::~HomeHost() {
  // Stopping here ends the page's extension processes together with the host.
  stop();
}

const PlacedWidgetStore& HomeHost::store() const {
  // A function-local static keeps the returned reference valid when there is no widget page.
  static const PlacedWidgetStore none;
  return widgetPage_ ? widgetPage_->store() : none;
}

std::shared_ptr<WidgetScheduler> HomeHost::scheduler() const {
  return widgetPage_ ? widgetPage_->scheduler() : nullptr;
}

const std::optional<extensions::ExtensionBundleInfo>& HomeHost::widgetExtension() const {
  static const std::optional<extensions::ExtensionBundleInfo> none;
  return widgetPage_ ? widgetPage_->widgetExtension() : none;
}

}  // namespace corvane::home
