/*
 * Scrolls by moving the view's bounds origin; setContentOffset writes it and, when it changes,
 * tells the refresh header, the contentOffsetDidChange hook and the delegate. clampedOffset keeps
 * an offset within the content and its insets, while draggedOffset also lets a pull reach past the
 * top by up to twice the header's height. simulateScroll plays a whole drag without a finger: it
 * announces the start, releases a pull onto the header, moves to the final offset (paged if paging
 * is on), reports the end of dragging, and then posts the end of deceleration to the main loop.
 * Posted callbacks hold the view weakly and do nothing once it is gone.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/MainLoop.h"
#include "platform/ui/RefreshHeader.h"

namespace corvane::ui {

// Returns shared ownership, which the later weak_from_this calls need.
std::shared_ptr<ScrollView> ScrollView::make(Rect frame) {
  return std::shared_ptr<ScrollView>(new ScrollView(frame));
}

void ScrollView::setContentSize(Size size) {
  contentSize_ = size;
  setNeedsLayout();
  setNeedsDisplay();
}

void ScrollView::setContentOffset(Point offset, bool animated) {
  Rect b = bounds();
  // The bounds are always set, but the header, hook and delegate hear only of a real change of
  // origin.
  const bool moved = b.origin != offset;
  b.origin = offset;
  setBounds(b);
  // Holds a strong reference while the header and delegate run.
  auto self = weak_from_this().lock();
  if (moved) {
    if (refreshHeader_) refreshHeader_->pulled(pullDistance(offset));
    contentOffsetDidChange();
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
  }
  // Nothing is animated: the offset is already applied, and only the end-of-animation callback is
  // posted for later.
  if (animated) {
    std::weak_ptr<View> weak = self;
    foundation::MainLoop::main().async([weak] {
      auto view = std::static_pointer_cast<ScrollView>(weak.lock());
      if (!view) return;
      if (auto d = view->delegate()) d->scrollViewDidEndScrollingAnimation(*view);
    });
  }
}

Point ScrollView::clampedOffset(Point offset) const {
  // For example, content height 1000, bottom inset 20 and bounds height 844 give maxY 176; content
  // smaller than the view gives 0.
  const double maxX = std::max(0.0, contentSize_.width + contentInset.right - bounds().width());
  const double maxY = std::max(0.0, contentSize_.height + contentInset.bottom - bounds().height());
  return {std::clamp(offset.x, -contentInset.left, maxX),
          std::clamp(offset.y, -contentInset.top, maxY)};
}

void ScrollView::scrollRectToVisible(Rect rect, bool animated) {
  Point offset = contentOffset();
  const Rect visible = bounds();
  // Moves only as far as needed; for a rect at y 900 to 950 with 844 visible from 0, offset.y =
  // min(900, 950 − 844) = 106.
  if (rect.minX() < visible.minX())
    offset.x = rect.minX();
  else if (rect.maxX() > visible.maxX())
    offset.x = std::min(rect.minX(), rect.maxX() - visible.width());
  if (rect.minY() < visible.minY())
    offset.y = rect.minY();
  else if (rect.maxY() > visible.maxY())
    offset.y = std::min(rect.minY(), rect.maxY() - visible.height());
  setContentOffset(clampedOffset(offset), animated);
}

double ScrollView::pullDistance(Point offset) const {
  // Positive when the content is pulled below its top inset; with top inset 0, offset.y −60 gives
  // 60.
  return -contentInset.top - offset.y;
}

void ScrollView::setRefreshHeader(std::shared_ptr<RefreshHeader> header) {
  if (refreshHeader_) refreshHeader_->removeFromSuperview();
  refreshHeader_ = std::move(header);
  if (!refreshHeader_) return;
  // Index 0 puts the header behind the other subviews; layoutSubviews places it just above the
  // content at y = −height.
  insertSubview(refreshHeader_, 0);
  setNeedsLayout();
}

void ScrollView::layoutSubviews() {
  View::layoutSubviews();
  if (refreshHeader_) {
    const double height = refreshHeader_->height();
    refreshHeader_->setFrame(Rect::make(0, -height, bounds().width(), height));
  }
}

Point ScrollView::draggedOffset(Point offset) const {
  Point clamped = clampedOffset(offset);
  if (refreshHeader_ && offset.y < clamped.y) {
    // With header height 50 and clamped.y 0, offset.y −200 becomes max(−200, −100) = −100.
    clamped.y = std::max(offset.y, clamped.y - 2 * refreshHeader_->height());
  }
  return clamped;
}

void ScrollView::simulatePull(double distance) {
  simulateScroll({contentOffset().x, -contentInset.top - distance});
}

void ScrollView::simulateScroll(Point offset) {
  // With scrolling off, nothing moves and the delegate hears nothing.
  if (!scrollEnabled_) return;
  auto self = std::static_pointer_cast<ScrollView>(weak_from_this().lock());
  if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
  // The pull the header receives is measured on the dragged offset, so it is capped at twice its
  // height.
  if (refreshHeader_ && !refreshHeader_->isRefreshing() && pullDistance(offset) > 0) {
    // The finger lets go of the pulled content: far enough, the header refreshes (and keeps
    // the content below itself); otherwise the content springs back.
    const double pulled = pullDistance(draggedOffset(offset));
    setContentOffset(draggedOffset(offset), false);
    refreshHeader_->released(pulled);
  }
  Point target = clampedOffset(offset);
  // Rounds to the nearest page and clamps again, since the rounded page may lie past the end; with
  // width 390, x 600 rounds to 780.
  if (paging_) {
    const double w = bounds().width();
    const double h = bounds().height();
    if (w > 0) target.x = std::round(target.x / w) * w;
    if (h > 0) target.y = std::round(target.y / h) * h;
    target = clampedOffset(target);
  }
  setContentOffset(target, false);
  if (auto d = delegate()) d->scrollViewDidEndDragging(*this, true);
  std::weak_ptr<ScrollView> weak = self;
  // Posted so that the deceleration end comes after this call returns, as a real scroll's would.
  foundation::MainLoop::main().async([weak] {
    auto view = weak.lock();
    if (!view) return;
    if (auto d = view->delegate()) d->scrollViewDidEndDecelerating(*view);
  });
}

int ScrollView::currentHorizontalPage() const {
  const double w = bounds().width();
  if (w <= 0) return 0;
  // Rounds to the nearest page: offset 580 on width 390 gives 1; zero width gives 0 instead of
  // dividing.
  return static_cast<int>(std::lround(contentOffset().x / w));
}

}  // namespace corvane::ui
