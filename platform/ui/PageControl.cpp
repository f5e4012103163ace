#include "platform/ui/PageControl.h"

#include <algorithm>

namespace corvane::ui {

std::shared_ptr<PageControl> PageControl::make(Rect frame) {
  return std::shared_ptr<PageControl>(new PageControl(frame));
}

void PageControl::setNumberOfPages(int pages) {
  pages_ = std::max(pages, 0);
  current_ = std::clamp(current_, 0, std::max(pages_ - 1, 0));
  updateVisibility();
  setNeedsDisplay();
}

void PageControl::setCurrentPage(int page) {
  current_ = std::clamp(page, 0, std::max(pages_ - 1, 0));
  setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool hides) {
  hidesForSinglePage_ = hides;
  updateVisibility();
}

void PageControl::updateVisibility() {
  if (hidesForSinglePage_) setHidden(pages_ <= 1);
}

void PageControl::touchEnded(Point point, bool inside) {
  const bool moves = isTracking() && inside;
  auto self = weak_from_this().lock();
  const int before = current_;
  if (moves) setCurrentPage(point.x >= bounds().midX() ? current_ + 1 : current_ - 1);
  if (moves && current_ != before) sendActions(ControlEvent::valueChanged);
  Control::touchEnded(point, inside);
}

}  // namespace corvane::ui
