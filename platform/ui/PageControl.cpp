/*
 * Draws one square dot per page and moves between pages on taps. Every setter clamps the state so
 * that pages_ is at least 0 and current_ stays in 0...max(pages_ - 1, 0). With hidesForSinglePage
 * on, the control hides itself at one page or none.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Painter.h"

namespace corvane::ui {

std::shared_ptr<PageControl> PageControl::make(Rect frame) {
  return std::shared_ptr<PageControl>(new PageControl(frame));
}

void PageControl::setNumberOfPages(int pages) {
  pages_ = std::max(pages, 0);
  // Shrinking the page count pulls the current page back inside: 5 pages at page 4, set to 3,
  // leaves page 2.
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
  // Turning the option off leaves the hidden state as it is.
  if (hidesForSinglePage_) setHidden(pages_ <= 1);
}

void PageControl::touchEnded(Point point, bool inside) {
  const bool moves = isTracking() && inside;
  // A strong reference keeps the control alive through sendActions and the base call, even if an
  // action releases it.
  auto self = weak_from_this().lock();
  const int before = current_;
  // A tap at or right of the middle goes forward. At the last page the clamp keeps the page
  // unchanged, so no valueChanged is sent.
  if (moves) setCurrentPage(point.x >= bounds().midX() ? current_ + 1 : current_ - 1);
  if (moves && current_ != before) sendActions(ControlEvent::valueChanged);
  Control::touchEnded(point, inside);
}

void PageControl::draw(Painter& painter) {
  if (pages_ <= 0) return;
  const Rect r = bounds();
  const double dot = 6;
  const double gap = 8;
  // For example, 3 pages take 3 × 6 + 2 × 8 = 34 points. The first dot starts 17 points left of
  // the middle, rounded to a whole point.
  const double total = pages_ * dot + (pages_ - 1) * gap;
  double x = std::round(r.midX() - total / 2);
  const double y = std::round(r.midY() - dot / 2);
  for (int i = 0; i < pages_; ++i, x += dot + gap) {
    painter.fillRect(Rect::make(x, y, dot, dot),
                     i == current_ ? currentPageIndicatorTintColor.value_or(Color::white())
                                   : pageIndicatorTintColor.value_or(Color::white(1, 0.35)));
  }
}

}  // namespace corvane::ui
