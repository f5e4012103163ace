/*
 * Runs one page of placed widgets against the widget extension: `start` loads the store, finds the
 * extension, opens a channel and builds the client and scheduler, then asks the extension to
 * describe its widgets. The answer, retried through `retry_` until it succeeds, places the first
 * widgets on a first start, builds the kind-to-name map and hands the placed widgets to both the
 * screen and the scheduler. Every asynchronous callback holds a weak pointer, so an answer
 * arriving after the page is gone is dropped. `stop` tears down in reverse order: pending retry,
 * reload watcher, scheduler, channel.
 */
#include "home/WidgetPage.h"

#include "home/AppLauncher.h"
#include "platform/foundation/Console.h"

namespace corvane::home {

using foundation::Console;

void WidgetPage::start() {
  store_ = PlacedWidgetStore::load();
  extension_ = environment_.findExtension(extensions::ExtensionBundleInfo::kWidgetExtensionPoint);
  // Without an extension the page stays empty: client_, scheduler_ and reloads_ remain null, and
  // nothing below that uses them is ever reached.
  if (!extension_) {
    Console::print("corvane-home: no widget extension in " + environment_.extensionsDir.string());
    return;
  }
  channel_ = environment_.openChannel(*extension_, {"--os-version", environment_.osVersion.text()});
  client_ = std::make_shared<extensions::WidgetExtensionClient>(channel_);
  extensionFound();
  // The page must be owned by a shared_ptr; otherwise weak_from_this yields an empty pointer and
  // every callback below silently does nothing.
  std::weak_ptr<WidgetPage> weak = weak_from_this();
  WidgetScheduler::Options schedulerOptions;
  schedulerOptions.scale = environment_.scale;
  schedulerOptions.renderingMode = renderingMode();
  // The scheduler must exist before describeWidgets, because the answer reaches showPlacedWidgets,
  // which calls scheduler_->setWidgets.
  scheduler_ = WidgetScheduler::make(
      client_, schedulerOptions,
      [weak](const PlacedWidget& widget, const extensions::DrawnWidget& picture,
             WidgetScheduler::PictureKind kind) {
        if (auto self = weak.lock()) self->pictureDrawn(widget, picture, kind);
      });
  describeWidgets();
  reloads_ = std::make_unique<ReloadWatcher>([weak] {
    auto self = weak.lock();
    if (!self) return;
    Console::print("corvane-home: the app asked for new timelines");
    self->scheduler_->reloadAll();
  });
}

void WidgetPage::stop() {
  retry_.cancel();
  reloads_.reset();
  scheduler_.reset();
  HostEnvironment::closeChannel(channel_);
}

void WidgetPage::describeWidgets() {
  std::weak_ptr<WidgetPage> weak = weak_from_this();
  client_->describe(environment_.osVersion,
                    [weak](foundation::Result<extensions::WidgetBundleDescription> bundle) {
                      if (auto self = weak.lock()) self->bundleDescribed(std::move(bundle));
                    });
}

void WidgetPage::bundleDescribed(foundation::Result<extensions::WidgetBundleDescription> bundle) {
  if (!bundle) {
    // The page stays empty until the extension describes its widgets, so it is asked again.
    std::weak_ptr<WidgetPage> weak = weak_from_this();
    return retry_.later(
        "the widget extension did not describe its widgets: " + bundle.error().message, [weak] {
          if (auto self = weak.lock()) self->describeWidgets();
        });
  }
  retry_.succeeded();
  // Only a page the store has never seen gets first widgets; a failure to place them is printed,
  // and the page still shows whatever the store holds.
  if (!store_.hasPage(page_)) {
    if (auto placed = placeFirstWidgets(*bundle); !placed)
      Console::print("corvane-home: " + placed.error().message);
  }
  std::map<std::string, std::string> names;
  for (const auto& widget : bundle->widgets) {
    // The first widget of a kind sets its name: kinds "a","a" named "X","Y" map "a" to "X", and an
    // empty name falls back to the extension's name.
    if (!names.count(widget.kind)) {
      names[widget.kind] =
          widget.displayName.empty() ? extension_->displayName : widget.displayName;
    }
  }
  names_ = std::move(names);
  showPlacedWidgets();
  widgetsDescribed(*bundle);
}

void WidgetPage::showPlacedWidgets() {
  // Widgets of extensions that are not installed stay placed but are not run.
  std::vector<PlacedWidget> shown;
  for (const auto& widget : store_.widgets(page_)) {
    // Filtering by identifier keeps widgets of other extensions out of the scheduler, so they are
    // never asked for timelines.
    if (widget.extension == extension_->identifier) shown.push_back(widget);
  }
  showWidgets(shown);
  // A widget whose configuration changed asks for a new timeline here.
  scheduler_->setWidgets(shown);
}

void WidgetPage::pictureDrawn(const PlacedWidget& widget, const extensions::DrawnWidget& picture,
                              WidgetScheduler::PictureKind kind) {
  showPicture(widget.id, picture);
  snapshots_->widgetShown(widget, picture, kind);
}

void WidgetPage::openApp() {
  AppLauncher::open(AppLauncher::appURL());
}

}  // namespace corvane::home
