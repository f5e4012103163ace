/*
 * Wires the home page's screen and its widget editing into the shared WidgetPage flow. The base
 * class calls the overridden hooks to place the first widgets, show widgets and pictures, and
 * report the extension and its description. This class forwards each hook either to the screen
 * controller or to WidgetEditing. make builds the screen before the editing, because editing takes
 * the screen; both reach the page only through weak callbacks.
 */
#include "home/HomePage.h"

namespace corvane::home {

namespace {

using widgets::WidgetFamily;

// The families placed on the home screen on first start.
const std::vector<WidgetFamily> kHomeFamilies = {
    WidgetFamily::systemSmall, WidgetFamily::systemMedium, WidgetFamily::systemLarge};

}  // namespace

std::shared_ptr<HomePage> HomePage::make(HostEnvironment environment,
                                         std::shared_ptr<HostSnapshots> snapshots) {
  std::shared_ptr<HomePage> page(
      new HomePage(std::string(kPageName), std::move(environment), std::move(snapshots)));
  // The screen and editing are owned by the page, so their callbacks capture it weakly; a strong
  // capture would keep the page alive in a cycle, and after the page goes they simply do nothing.
  std::weak_ptr<HomePage> weak = page;
  // A tap on any widget, or on the dock's icon, opens the app the same way; the widget pointer is
  // ignored.
  page->screen_ = HomeScreenViewController::make({[](const PlacedWidget*) { openApp(); },
                                                  [weak](const PlacedWidget& widget) {
                                                    if (auto self = weak.lock())
                                                      self->editing_->edit(widget);
                                                  }});
  page->editing_ = WidgetEditing::make(page->placedWidgets(), page->names(), page->screen_,
                                       page->snapshots(), [weak] {
                                         if (auto self = weak.lock()) self->showPlacedWidgets();
                                       });
  return page;
}

void HomePage::stop() {
  WidgetPage::stop();
  editing_->stop();
}

void HomePage::editWidget(const std::string& id, const std::string& place) {
  editing_->edit(id, place);
}

foundation::Status HomePage::placeFirstWidgets(const extensions::WidgetBundleDescription& bundle) {
  // Dereferences widgetExtension(), so this must only run once an extension is known; the first
  // widgets are one per family in kHomeFamilies.
  return placedWidgets().placeFirstWidgets(kPageName, widgetExtension()->identifier, bundle,
                                           kHomeFamilies);
}

void HomePage::showWidgets(const std::vector<PlacedWidget>& widgets) {
  screen_->setWidgets(widgets, names());
}

void HomePage::showPicture(const std::string& id, const extensions::DrawnWidget& picture) {
  screen_->showPicture(id, picture);
}

void HomePage::extensionFound() {
  // Also dereferences widgetExtension(), so it relies on being called only after an extension was
  // found.
  editing_->start(environment(), *widgetExtension());
}

void HomePage::widgetsDescribed(const extensions::WidgetBundleDescription&) {
  editing_->widgetsPlaced();
}

}  // namespace corvane::home
