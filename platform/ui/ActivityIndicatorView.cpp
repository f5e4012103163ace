#include "platform/ui/ActivityIndicatorView.h"

namespace corvane::ui {

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::make(Rect frame,
                                                                   ActivityIndicatorStyle style) {
  if (frame.isEmpty()) {
    const double side = style == ActivityIndicatorStyle::large ? 37 : 20;
    frame.size = {side, side};
  }
  return std::shared_ptr<ActivityIndicatorView>(new ActivityIndicatorView(frame, style));
}

ActivityIndicatorView::ActivityIndicatorView(Rect frame, ActivityIndicatorStyle style)
    : View(frame), style_(style) {
  setHidden(true);  // stopped, and hidden when stopped
}

void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
  setNeedsDisplay();
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
  setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
  hidesWhenStopped_ = hides;
  if (!animating_) setHidden(hides);
}

void ActivityIndicatorView::setColor(std::optional<Color> color) {
  color_ = color;
  setNeedsDisplay();
}

}  // namespace corvane::ui
