#pragma once

#include <memory>

#include "platform/ui/Control.h"

namespace corvane::ui {

// Dots for the pages of a paging scroll view. The current page is kept within the pages.
class PageControl : public Control {
 public:
  static std::shared_ptr<PageControl> make(Rect frame = {});

  int numberOfPages() const { return pages_; }
  void setNumberOfPages(int pages);
  int currentPage() const { return current_; }
  void setCurrentPage(int page);
  bool hidesForSinglePage() const { return hidesForSinglePage_; }
  void setHidesForSinglePage(bool hides);
  std::optional<Color> pageIndicatorTintColor;
  std::optional<Color> currentPageIndicatorTintColor;

  // A tap on the right half moves a page forward, on the left half back, and sends
  // valueChanged when the page changed.
  void touchEnded(Point point, bool inside) override;
  // A square dot per page, centred; the current page's in its own colour.
  void draw(Painter& painter) override;

 protected:
  explicit PageControl(Rect frame) : Control(frame) {}

 private:
  void updateVisibility();
  int pages_ = 0;
  int current_ = 0;
  bool hidesForSinglePage_ = false;
};

}  // namespace corvane::ui
