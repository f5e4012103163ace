#pragma once

#include <functional>
#include <memory>

#include "Corvane/main/MainOutlets.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"

namespace corvane::app {

// The main screen's layout and look, set once when it loads: the two pagers laid out into
// pages and kept in step with their page controls (told apart by their tags, 1 and 2), the
// captions, the fonts by device class, and the colour scales of the air-quality and UV
// panels. Nothing is laid out again on rotation.
//
// It is the two pagers' delegate and the page controls' target. Owned by the main screen
// through a shared_ptr; holds the outlets weakly. Main thread.
class MainScreenLayout : public ui::ScrollViewDelegate,
                         public std::enable_shared_from_this<MainScreenLayout> {
 public:
  // `titleTapped` runs for a tap on the location title or subtitle.
  static std::shared_ptr<MainScreenLayout> make(std::weak_ptr<MainOutlets> outlets, bool isPad,
                                                std::function<void()> titleTapped);

  // The appearance first, then the pagers, page controls, title taps and the chart entry.
  void setupScrollViews();
  void setupAppearance();
  // The page control of the pager tagged like `scrollView` shows the pager's page; a width of
  // zero gives no page and leaves the control as it is.
  void updatePageControl(ui::ScrollView& scrollView);
  // The pager tagged like `pageControl` scrolls, animated, to the control's page.
  void scrollToPage(ui::PageControl& pageControl);

  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

 private:
  MainScreenLayout(std::weak_ptr<MainOutlets> outlets, bool isPad,
                   std::function<void()> titleTapped)
      : outlets_(std::move(outlets)), isPad_(isPad), titleTapped_(std::move(titleTapped)) {}

  std::weak_ptr<MainOutlets> outlets_;
  bool isPad_;
  std::function<void()> titleTapped_;
};

}  // namespace corvane::app
