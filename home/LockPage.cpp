/*
 * Creates the lock page and its screen, which opens the app on any widget tap. It places the first
 * accessory widgets under the "lock" name. It starts a LiveActivityPresenter once the bundle is
 * described and stops that presenter before the shared widget page shuts down.
 */
#include "home/LockPage.h"

#include "home/LockScreenLayout.h"

namespace corvane::home {

std::shared_ptr<LockPage> LockPage::make(HostEnvironment environment,
                                         std::shared_ptr<HostSnapshots> snapshots) {
  std::shared_ptr<LockPage> page(
      new LockPage(std::string(kPageName), std::move(environment), std::move(snapshots)));
  // The action ignores which widget was tapped.
  page->screen_ = LockScreenViewController::make({[](const PlacedWidget*) { openApp(); }});
  return page;
}

void LockPage::stop() {
  // The presenter is stopped first, so its watcher stops polling before the base page ends the
  // extension.
  if (activity_) activity_->stop();
  WidgetPage::stop();
}

foundation::Status LockPage::placeFirstWidgets(const extensions::WidgetBundleDescription& bundle) {
  // Stored under the page name and the extension's identifier, so a later start finds them already
  // placed.
  return placedWidgets().placeWidgets(kPageName, widgetExtension()->identifier,
                                      lockScreenFirstWidgets(bundle));
}

void LockPage::showWidgets(const std::vector<PlacedWidget>& widgets) {
  screen_->setWidgets(widgets);
}

void LockPage::showPicture(const std::string& id, const extensions::DrawnWidget& picture) {
  screen_->showPicture(id, picture);
}

void LockPage::widgetsDescribed(const extensions::WidgetBundleDescription& bundle) {
  // The shared screen_ becomes the presenter's weak reference, so the presenter never keeps the
  // screen alive.
  activity_ = LiveActivityPresenter::make(client(), screen_, snapshots(), environment().scale);
  activity_->start(bundle.activities);
}

}  // namespace corvane::home
