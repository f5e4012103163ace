/*
 * A pull-to-refresh strip created through make and placed above a scroll view's content. The
 * scroll view reports drags through pulled and released, which move the state between idle and
 * pulling. Letting go past the header's height calls beginRefreshing, which grows the scroll
 * view's top inset and runs the action. endRefreshing shrinks the inset back. setState is the one
 * place that updates the arrow and spinner for a state.
 */
#include "platform/ui/RefreshHeader.h"

#include <cmath>

#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"

namespace corvane::ui {
namespace {

// The arrow: a 16-pixel picture at twice its size.
constexpr double kArrowSide = 32;
const Color kSpinner = Color::rgba8(0xf2, 0xf4, 0xff);

}  // namespace

std::shared_ptr<RefreshHeader> RefreshHeader::make(std::function<void()> refreshingAction,
                                                   double height) {
  std::shared_ptr<RefreshHeader> header(new RefreshHeader(std::move(refreshingAction), height));
  header->construct();
  return header;
}

// The frame starts at y = -height with zero width, so the strip lies just above the content's
// origin.
RefreshHeader::RefreshHeader(std::function<void()> refreshingAction, double height)
    : View(Rect::make(0, -height, 0, height)),
      action_(std::move(refreshingAction)),
      height_(height) {}

// Runs from make after the header is owned by a shared_ptr, not in the constructor, before any
// subview is added.
void RefreshHeader::construct() {
  arrow_ = ImageView::make(Image::named("refresh-arrow"));
  arrow_->setContentMode(ContentMode::scaleAspectFit);
  arrow_->setUserInteractionEnabled(false);
  addSubview(arrow_);
  spinner_ = ActivityIndicatorView::make();
  spinner_->setColor(kSpinner);
  addSubview(spinner_);
  setUserInteractionEnabled(false);
}

std::shared_ptr<ScrollView> RefreshHeader::scrollView() const {
  return std::dynamic_pointer_cast<ScrollView>(superview());
}

void RefreshHeader::setState(RefreshState state) {
  // A repeated state is ignored, so pulled can be called on every drag step without restarting the
  // spinner.
  if (state == state_) return;
  state_ = state;
  arrow_->setHidden(state == RefreshState::refreshing);
  // Pointing down while pulled too little, up once letting go would refresh.
  arrow_->setTransform(state == RefreshState::pulling ? AffineTransform::rotation(M_PI)
                                                      : AffineTransform::identity());
  if (state == RefreshState::refreshing) {
    spinner_->startAnimating();
  } else {
    spinner_->stopAnimating();
  }
  setNeedsDisplay();
}

void RefreshHeader::pulled(double distance) {
  // While refreshing, drags change nothing; only endRefreshing leaves that state.
  if (state_ == RefreshState::refreshing) return;
  setState(distance >= height_ ? RefreshState::pulling : RefreshState::idle);
}

void RefreshHeader::released(double distance) {
  if (state_ == RefreshState::refreshing) return;
  // Reaching exactly the height counts. With the default of 60, a release at 60 refreshes and one
  // at 59.9 returns to idle.
  if (distance >= height_) {
    beginRefreshing();
  } else {
    setState(RefreshState::idle);
  }
}

void RefreshHeader::beginRefreshing() {
  if (state_ == RefreshState::refreshing) return;
  // Keeps the header alive through the action, which may remove it from its scroll view.
  auto self = shared_from_this();
  setState(RefreshState::refreshing);
  // The content makes room for the header and stays below it while refreshing.
  if (auto scroll = scrollView()) {
    scroll->contentInset.top += height_;
    // Scrolls so the header shows. For example, an inset top of 0 and a height of 60 give an inset
    // of 60 and an offset y of -60.
    scroll->setContentOffset({scroll->contentOffset().x, -scroll->contentInset.top});
  }
  if (action_) {
    // The action runs from a copy, so it still completes if it replaces or clears action_.
    auto action = action_;
    action();
  }
}

void RefreshHeader::endRefreshing() {
  if (state_ != RefreshState::refreshing) return;
  auto self = shared_from_this();
  setState(RefreshState::idle);
  if (auto scroll = scrollView()) {
    // Undoes the inset added by beginRefreshing. The content is scrolled only if it now sits above
    // the new top, so a user who has scrolled down stays put.
    scroll->contentInset.top -= height_;
    const Point offset = scroll->contentOffset();
    if (offset.y < -scroll->contentInset.top) {
      scroll->setContentOffset({offset.x, -scroll->contentInset.top});
    }
  }
}

void RefreshHeader::layoutSubviews() {
  View::layoutSubviews();
  const Rect b = bounds();
  arrow_->setFrame(Rect::make(std::round(b.midX() - kArrowSide / 2),
                              std::round(b.midY() - kArrowSide / 2), kArrowSide, kArrowSide));
  // The spinner gets a fixed 40-point square centred in the header, like the arrow's 32-point
  // square.
  spinner_->setFrame(Rect::make(std::round(b.midX() - 20), std::round(b.midY() - 20), 40, 40));
}

}  // namespace corvane::ui
