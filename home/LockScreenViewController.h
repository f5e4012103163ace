#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "home/LockScreenLayout.h"
#include "home/PlacedWidgetStore.h"
#include "platform/extensions/WidgetWire.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/widgets/LiveActivity.h"

namespace corvane::home {

// The lock screen page: the night-sky wallpaper; at the top the Dynamic Island's strip with
// the live activity's compact presentation (a tap shows the expanded one, another tap the
// compact one again); the inline widget, the date and a big pixel clock; the circular and
// rectangular widgets in rows below; the live activity's card under them. Pictures come from
// the host as the extension draws them; without an activity the strip and the card are
// hidden. A tap on a widget or on the card runs `openApp`. Main thread.
class LockScreenViewController : public ui::ViewController {
 public:
  struct Actions {
    std::function<void(const PlacedWidget*)> openApp;  // nullptr: the card
  };

  static std::shared_ptr<LockScreenViewController> make(Actions actions);
  // Stops the clock's timer, which the main loop would otherwise keep.
  ~LockScreenViewController() override;

  void setWidgets(std::vector<PlacedWidget> widgets);
  void showPicture(const std::string& id, const extensions::DrawnWidget& picture);
  // A presentation of the current live activity (lock screen card, compact or expanded).
  void showActivity(widgets::ActivityPresentation presentation,
                    const extensions::DrawnWidget& picture);
  // The activity ended: the strip and the card go.
  void clearActivity();

  std::shared_ptr<ui::ImageView> widgetView(const std::string& id) const;
  std::shared_ptr<ui::ImageView> cardView() const { return card_; }
  std::shared_ptr<ui::ImageView> islandView() const { return island_; }
  bool islandExpanded() const { return expanded_; }
  // What the card and the island show now (texts in view order); empty when hidden.
  std::vector<std::string> cardTexts() const;
  std::vector<std::string> islandTexts() const;
  // The clock ("21:07") and the date ("Monday 14 December") now, the device's local time.
  std::string clockText() const;
  std::string dateText() const;

  void loadView() override;
  void viewDidLoad() override;

 private:
  explicit LockScreenViewController(Actions actions) : actions_(std::move(actions)) {}
  void rebuildWidgets();
  widgets::WidgetFamily familyOf(const std::string& id) const;
  void updateClock();
  void updateIsland();
  static void place(ui::ImageView& view, const extensions::DrawnWidget& picture, ui::Point at);

  Actions actions_;
  std::vector<PlacedWidget> widgets_;
  // The widgets' pictures, each shared with the view that shows it.
  std::map<std::string, std::shared_ptr<const ui::Image>> pictures_;
  std::map<std::string, std::shared_ptr<ui::ImageView>> widgetViews_;
  // The starless sky under each widget.
  std::vector<std::shared_ptr<ui::View>> skyPatches_;
  std::map<widgets::ActivityPresentation, extensions::DrawnWidget> activity_;
  bool expanded_ = false;
  double cardTop_ = 0;
  std::shared_ptr<ui::View> widgetLayer_;
  std::shared_ptr<ui::ImageView> island_;
  std::shared_ptr<ui::ImageView> card_;
  std::shared_ptr<ui::Label> clock_;
  std::shared_ptr<ui::Label> date_;
  std::shared_ptr<ui::View> clearSkyUnderClock_;
  std::shared_ptr<ui::View> clearSkyUnderDate_;
  std::shared_ptr<foundation::Timer> clockTimer_;
};

}  // namespace corvane::home
