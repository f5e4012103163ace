#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/extensions/WidgetWire.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace corvane::home {

// A widget's picture as a page keeps it: its pixels made an image once, which the view showing
// it shares (a picture at 3 pixels a point is megabytes), and the texts and images it shows.
struct ShownPicture {
  std::shared_ptr<const ui::Image> image;
  std::vector<std::string> texts;
  std::vector<std::string> images;

  static ShownPicture from(const extensions::DrawnWidget& drawn);
};

// A placed widget on a page: the picture the extension drew (an empty plate until the first
// one), and the widget's name under it. A tap runs `onTap`; a press held kLongPressSeconds
// (or a right click) runs `onLongPress` instead (editing). Made by its page; main thread.
class WidgetView : public ui::View {
 public:
  static constexpr double kLongPressSeconds = 0.5;

  // `widgetFrame` is the widget's own rectangle; the view reaches below it for the name.
  static std::shared_ptr<WidgetView> make(ui::Rect widgetFrame, const std::string& name);

  void setPicture(const ShownPicture& picture);
  bool hasPicture() const { return picture_->image() != nullptr; }
  // What the picture shows (texts in view order), for tests and logs.
  const std::vector<std::string>& shownTexts() const { return texts_; }
  const std::vector<std::string>& shownImages() const { return images_; }

  std::function<void()> onTap;
  std::function<void()> onLongPress;

  bool handlesTouches() const override { return true; }
  void touchBegan(ui::Point point) override;
  void touchEnded(ui::Point point, bool inside) override;
  void touchCancelled() override;
  // A right click edits at once, as a long press does.
  bool secondaryClick(ui::Point point) override;

 protected:
  explicit WidgetView(ui::Rect frame) : View(frame) {}

 private:
  void build(ui::Size widgetSize, const std::string& name);
  void endPress();

  std::shared_ptr<ui::View> plate_;
  std::shared_ptr<ui::ImageView> picture_;
  std::shared_ptr<ui::Label> name_;
  std::vector<std::string> texts_;
  std::vector<std::string> images_;
  std::shared_ptr<foundation::Timer> pressTimer_;
  bool longPressed_ = false;
};

}  // namespace corvane::home
