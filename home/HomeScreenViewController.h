#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "home/HomeScreenLayout.h"
#include "home/PlacedWidgetStore.h"
#include "home/WidgetView.h"
#include "platform/extensions/WidgetWire.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace corvane::home {

// The home screen page: the night-sky wallpaper, a status bar with the clock, the placed
// widgets on pages that swipe sideways (page dots below them), and the dock with the app's
// icon. A tap on a widget or on the icon runs `openApp`; a long press on a widget runs
// `editWidget`. Pictures come from the host as the extension draws them. Main thread.
class HomeScreenViewController : public ui::ViewController, public ui::ScrollViewDelegate {
 public:
  struct Actions {
    std::function<void(const PlacedWidget*)> openApp;  // nullptr: the dock's icon
    std::function<void(const PlacedWidget&)> editWidget;
  };

  static std::shared_ptr<HomeScreenViewController> make(Actions actions);
  // Stops the clock's timer, which the main loop would otherwise keep.
  ~HomeScreenViewController() override;

  // Lays these widgets out (names by widget kind); pictures shown so far stay with their ids.
  void setWidgets(std::vector<PlacedWidget> widgets, std::map<std::string, std::string> names);
  void showPicture(const std::string& id, const extensions::DrawnWidget& picture);

  std::shared_ptr<WidgetView> widgetView(const std::string& id) const;
  int pageCount() const;
  int currentPage() const;
  void showPage(int page);
  // The clock's text now ("21:07", the device's local time).
  std::string clockText() const;

  void loadView() override;
  void viewDidLoad() override;
  void scrollViewDidEndDecelerating(ui::ScrollView& scroll) override;

 private:
  explicit HomeScreenViewController(Actions actions) : actions_(std::move(actions)) {}
  void rebuildPages();
  void updateClock();

  Actions actions_;
  std::vector<PlacedWidget> widgets_;
  std::map<std::string, std::string> names_;
  std::map<std::string, ShownPicture> pictures_;
  std::map<std::string, std::shared_ptr<WidgetView>> widgetViews_;
  std::shared_ptr<ui::ScrollView> pages_;
  std::shared_ptr<ui::PageControl> dots_;
  std::shared_ptr<ui::Label> clock_;
  std::shared_ptr<ui::View> clearSkyUnderClock_;
  std::shared_ptr<foundation::Timer> clockTimer_;
};

}  // namespace corvane::home
