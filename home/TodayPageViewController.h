#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/extensions/WidgetWire.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace corvane::home {

// The notification centre's page: the night sky, the day's heading, and the Today widget on a
// card with its name and a "Show more" / "Show less" key. The picture comes from the host as
// the extension draws it; a tap on it runs `tap` with the point in the widget's own points.
// Main thread.
class TodayPageViewController : public ui::ViewController {
 public:
  static constexpr double kWidgetWidth = 360;
  static constexpr double kCompactHeight = 110;
  static constexpr double kMaximumHeight = 616;

  struct Actions {
    std::function<void()> toggleMode;  // the "Show more" / "Show less" key
    std::function<void(ui::Point)> tap;
  };

  static std::shared_ptr<TodayPageViewController> make(Actions actions);

  void loadView() override;

  // The widget's height (points) and whether it is expanded; the key's caption follows.
  void setDisplayMode(bool expanded, double height);
  void showPicture(const extensions::DrawnWidget& picture);
  // Whether the widget offers the expanded mode (the key shows only then).
  void setExpandable(bool expandable);

  std::shared_ptr<ui::Button> modeButton() const { return modeButton_; }
  std::shared_ptr<ui::ImageView> widgetView() const { return widget_; }

 private:
  explicit TodayPageViewController(Actions actions) : actions_(std::move(actions)) {}

  Actions actions_;
  std::shared_ptr<ui::View> card_;
  std::shared_ptr<ui::ImageView> widget_;
  std::shared_ptr<ui::Button> modeButton_;
  std::shared_ptr<ui::Label> heading_;
};

}  // namespace corvane::home
