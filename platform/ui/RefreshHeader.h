#pragma once

#include <functional>
#include <memory>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace corvane::ui {

class ScrollView;

enum class RefreshState {
  idle,        // at rest, or pulled less than the header's height
  pulling,     // pulled far enough: letting go refreshes
  refreshing,  // the action ran; the header stays in view until endRefreshing()
};

// Pull to refresh: a strip above the top of a scroll view's content. Pulled down by less than
// its height it shows an arrow pointing down; pulled past it the arrow turns up; let go there,
// it stays in view with a turning spinner and its action runs once, until endRefreshing()
// puts it away. The scroll view owns it (ScrollView::setRefreshHeader) and tells it how far it
// is pulled; the action holds whatever it captures as long as the header lives. Main thread.
class RefreshHeader : public View {
 public:
  static constexpr double kDefaultHeight = 60;

  static std::shared_ptr<RefreshHeader> make(std::function<void()> refreshingAction,
                                             double height = kDefaultHeight);

  RefreshState state() const { return state_; }
  bool isRefreshing() const { return state_ == RefreshState::refreshing; }
  double height() const { return height_; }

  // As if pulled and let go: the header shows and the action runs (nothing when refreshing).
  void beginRefreshing();
  // The header goes away and the content returns to the top (nothing when not refreshing).
  void endRefreshing();

  const std::shared_ptr<ImageView>& arrowView() const { return arrow_; }
  const std::shared_ptr<ActivityIndicatorView>& spinner() const { return spinner_; }

  // The scroll view's side: how far the content is pulled below its top (points; 0 or less
  // when not pulled), and the finger letting go.
  void pulled(double distance);
  void released(double distance);

  void layoutSubviews() override;

 protected:
  RefreshHeader(std::function<void()> refreshingAction, double height);

 private:
  void construct();
  std::shared_ptr<ScrollView> scrollView() const;
  void setState(RefreshState state);

  std::function<void()> action_;
  double height_;
  RefreshState state_ = RefreshState::idle;
  std::shared_ptr<ImageView> arrow_;
  std::shared_ptr<ActivityIndicatorView> spinner_;
};

}  // namespace corvane::ui
