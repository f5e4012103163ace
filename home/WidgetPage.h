#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "home/AnswerRetry.h"
#include "home/HostEnvironment.h"
#include "home/HostPage.h"
#include "home/HostSnapshots.h"
#include "home/PlacedWidgetStore.h"
#include "home/ReloadWatcher.h"
#include "home/WidgetScheduler.h"
#include "platform/extensions/WidgetExtensionClient.h"

namespace corvane::home {

// A page of placed widgets (the home screen, the lock screen): finds the widget extension,
// keeps the page's placed widgets (placing its first ones once the extension has described
// its widgets, asked again until it does), runs their timelines in the extension's process,
// follows the app's reload requests, and hands each picture to the page's screen and to the
// snapshots. What differs between pages (which widgets come first, how the screen shows them,
// what else the page runs) is the subclass's. Main thread.
class WidgetPage : public HostPage, public std::enable_shared_from_this<WidgetPage> {
 public:
  void start() override;
  void stop() override;

  const PlacedWidgetStore& store() const { return store_; }
  std::shared_ptr<WidgetScheduler> scheduler() const { return scheduler_; }
  // The widget extension in use (nullopt when none was found).
  const std::optional<extensions::ExtensionBundleInfo>& widgetExtension() const {
    return extension_;
  }

 protected:
  // `page`: the page's name in the store.
  WidgetPage(std::string page, HostEnvironment environment,
             std::shared_ptr<HostSnapshots> snapshots)
      : page_(std::move(page)),
        environment_(std::move(environment)),
        snapshots_(std::move(snapshots)) {}

  virtual widgets::WidgetRenderingMode renderingMode() const {
    return widgets::WidgetRenderingMode::fullColor;
  }
  // Places the page's first widgets of `bundle` in store() (a first start; another host may
  // have placed them meanwhile, and then those stand).
  virtual foundation::Status placeFirstWidgets(
      const extensions::WidgetBundleDescription& bundle) = 0;
  // Lays out the widgets run from now on.
  virtual void showWidgets(const std::vector<PlacedWidget>& widgets) = 0;
  virtual void showPicture(const std::string& id, const extensions::DrawnWidget& picture) = 0;
  // The widget extension was found and client() reaches it.
  virtual void extensionFound() {}
  // The extension described its widgets, and the page's placed widgets are shown.
  virtual void widgetsDescribed(const extensions::WidgetBundleDescription& /*bundle*/) {}

  // Shows and runs the page's placed widgets of the extension in use (again, after a
  // configuration changed: such a widget asks for a new timeline).
  void showPlacedWidgets();
  // Opens the app (a tap on a widget).
  static void openApp();

  const std::string& page() const { return page_; }
  const HostEnvironment& environment() const { return environment_; }
  const std::shared_ptr<HostSnapshots>& snapshots() const { return snapshots_; }
  PlacedWidgetStore& placedWidgets() { return store_; }
  const std::shared_ptr<extensions::WidgetExtensionClient>& client() const { return client_; }
  // The widgets' names by kind (the extension's name for a widget without one).
  const std::map<std::string, std::string>& names() const { return names_; }

 private:
  void describeWidgets();
  void bundleDescribed(foundation::Result<extensions::WidgetBundleDescription> bundle);
  void pictureDrawn(const PlacedWidget& widget, const extensions::DrawnWidget& picture,
                    WidgetScheduler::PictureKind kind);

  std::string page_;
  HostEnvironment environment_;
  std::shared_ptr<HostSnapshots> snapshots_;
  AnswerRetry retry_;
  PlacedWidgetStore store_;
  std::optional<extensions::ExtensionBundleInfo> extension_;
  std::shared_ptr<extensions::ExtensionChannel> channel_;
  std::shared_ptr<extensions::WidgetExtensionClient> client_;
  std::shared_ptr<WidgetScheduler> scheduler_;
  std::unique_ptr<ReloadWatcher> reloads_;
  std::map<std::string, std::string> names_;
};

}  // namespace corvane::home
