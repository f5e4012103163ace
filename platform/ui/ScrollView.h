#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace corvane::ui {

class RefreshHeader;
class ScrollView;

// Hears about scrolling. Held weakly by the scroll view.
class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
  virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
  virtual void scrollViewDidEndDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
};

// A view whose content is larger than itself. The content offset is the bounds origin, so
// subviews are laid out in content coordinates. Offsets set in code are not clamped; user
// scrolls (simulateScroll) are clamped to the content and, with paging, snapped to pages.
class ScrollView : public View {
 public:
  static std::shared_ptr<ScrollView> make(Rect frame = {});

  Size contentSize() const { return contentSize_; }
  void setContentSize(Size size);
  Point contentOffset() const { return bounds().origin; }
  // Moves the content and tells the delegate (didScroll; with `animated`, also
  // didEndScrollingAnimation on the next main-loop turn).
  void setContentOffset(Point offset, bool animated = false);
  EdgeInsets contentInset;

  bool isPagingEnabled() const { return paging_; }
  void setPagingEnabled(bool paging) { paging_ = paging; }
  bool isScrollEnabled() const { return scrollEnabled_; }
  void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
  bool showsHorizontalScrollIndicator = true;
  bool showsVerticalScrollIndicator = true;
  bool bounces = true;

  // Scrolls the least amount that brings `rect` (content coordinates) into view.
  void scrollRectToVisible(Rect rect, bool animated);

  std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // A user's drag that ends at `offset`: willBeginDragging, didScroll, didEndDragging(true) at
  // once, and didEndDecelerating on the next main-loop turn. Does nothing when scrolling is off.
  // With a refresh header, an offset above the top is a pull: let go far enough, it refreshes.
  void simulateScroll(Point offset);
  // A user's drag down by `distance` points from the top, let go there.
  void simulatePull(double distance);
  // Where a finger dragging the content to `offset` puts it: inside the content, or above its
  // top by up to twice the header's height when there is a refresh header.
  Point draggedOffset(Point offset) const;

  // Pull to refresh: the header goes above the content (the scroll view owns it; nullptr
  // removes it).
  const std::shared_ptr<RefreshHeader>& refreshHeader() const { return refreshHeader_; }
  void setRefreshHeader(std::shared_ptr<RefreshHeader> header);
  void layoutSubviews() override;
  // The page under the offset, horizontally (0 for an empty width).
  int currentHorizontalPage() const;

 protected:
  explicit ScrollView(Rect frame) : View(frame) {}
  // The offset moved (before the delegate hears of it).
  virtual void contentOffsetDidChange() {}

 private:
  Point clampedOffset(Point offset) const;
  double pullDistance(Point offset) const;
  Size contentSize_;
  std::shared_ptr<RefreshHeader> refreshHeader_;
  bool paging_ = false;
  bool scrollEnabled_ = true;
  std::weak_ptr<ScrollViewDelegate> delegate_;
};

}  // namespace corvane::ui
