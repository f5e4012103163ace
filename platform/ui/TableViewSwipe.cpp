// The swipe side of TableView: a row dragged to the left shows its actions' buttons under its
// trailing edge; and the touches of the table itself (taps on rows, sideways drags).

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/Animation.h"
#include "platform/ui/TableView.h"

namespace corvane::ui {
namespace {

// The swipe buttons' title, under the picture when both are given.
constexpr double kTitleSize = 13;

}  // namespace

// Opens the row at indexPath by distance points. A different row first closes the open one, then
// builds a clipped container with one button per trailing action; a row out of range or with no
// actions leaves nothing open. The offset is clamped to the buttons' total width, so a negative
// distance gives 0.
void TableView::swipeRow(IndexPath indexPath, double distance) {
  auto self = shared_from_this();
  if (swipedRow_ != indexPath) {
    hideSwipeActions();
    if (indexPath.row < 0 || indexPath.row >= numberOfRows(indexPath.section)) return;
    auto actions = trailingSwipeActions(indexPath);
    if (actions.empty()) return;
    swipedRow_ = indexPath;
    swipeActions_ = std::move(actions);
    swipeView_ = View::make();
    swipeView_->setClipsToBounds(true);
    // Index 0 puts the container behind every cell, so the buttons show only in the gap left by
    // the shifted cell.
    insertSubview(swipeView_, 0);
    for (std::size_t i = 0; i < swipeActions_.size(); ++i) {
      const ContextualAction& action = swipeActions_[i];
      auto button = Button::make();
      button->setBackgroundColor(action.backgroundColor.value_or(
          action.style == ContextualActionStyle::destructive ? Color::red() : Color::gray()));
      if (action.image) {
        button->setImage(action.image, ControlState::normal);
        button->imageView()->setContentMode(ContentMode::center);
      }
      if (!action.title.empty()) {
        button->setTitle(action.title, ControlState::normal);
        button->setTitleColor(Color::white(), ControlState::normal);
        button->titleLabel()->setFont(Font::namedOrSystem("Minecraft", kTitleSize));
      }
      // Captured weakly because the button holds this closure and the table holds the button,
      // which would otherwise form a cycle.
      std::weak_ptr<TableView> weak = std::static_pointer_cast<TableView>(shared_from_this());
      button->addAction(ControlEvent::touchUpInside, [weak, i](Control&) {
        auto table = weak.lock();
        if (!table || i >= table->swipeActions_.size()) return;
        // The action outlives the row's closing, which drops the list.
        const ContextualAction tapped = table->swipeActions_[i];
        if (tapped.hidesWhenSelected) table->hideSwipeActions();
        if (!tapped.handler) return;
        tapped.handler([weak](bool) {
          if (auto t = weak.lock()) t->hideSwipeActions();
        });
      });
      swipeView_->addSubview(button);
      swipeButtons_.push_back(std::move(button));
    }
    // Gives buttons that have a transition their starting scale, without animation, before any
    // offset is applied.
    scaleSwipeButtons(false);
  }
  const double width = kSwipeButtonWidth * static_cast<double>(swipeButtons_.size());
  swipeOffset_ = std::clamp(distance, 0.0, width);
  placeSwipeActions();
  scaleSwipeButtons(true);
}

// Snaps fully open when at least half the buttons' width is shown, otherwise closes; with two
// buttons, an offset of one button width or more opens both.
void TableView::endSwipe() {
  if (!swipedRow_) return;
  const double width = kSwipeButtonWidth * static_cast<double>(swipeButtons_.size());
  if (swipeOffset_ >= width / 2) {
    swipeRow(*swipedRow_, width);
  } else {
    hideSwipeActions();
  }
}

void TableView::showSwipeActions(IndexPath indexPath) {
  // swipeRow clamps this to the full width, so the row opens all the way.
  swipeRow(indexPath, std::numeric_limits<double>::max());
}

// Drops the actions and buttons, then puts the cell back at its unshifted rect if it is still on
// screen.
void TableView::hideSwipeActions() {
  if (!swipedRow_) return;
  const IndexPath row = *swipedRow_;
  swipedRow_.reset();
  swipeOffset_ = 0;
  swipeActions_.clear();
  swipeButtons_.clear();
  if (swipeView_) swipeView_->removeFromSuperview();
  swipeView_.reset();
  if (auto cell = cellForRow(row)) cell->setFrame(rectForRow(row));
}

std::vector<std::shared_ptr<Button>> TableView::swipeActionButtons() const {
  return swipeButtons_;
}

// Shifts the open row's cell left by the offset and fits the container to the uncovered strip;
// buttons keep their full width from its left edge, so at a partial offset the later ones are
// clipped away.
void TableView::placeSwipeActions() {
  if (!swipedRow_ || !swipeView_) return;
  const Rect row = rectForRow(*swipedRow_);
  if (auto cell = cellForRow(*swipedRow_)) cell->setFrame(row.offsetBy(-swipeOffset_, 0));
  // The buttons sit side by side in the gap the row leaves at the trailing edge.
  swipeView_->setFrame(Rect::make(row.maxX() - swipeOffset_, row.y(), swipeOffset_, row.height()));
  for (std::size_t i = 0; i < swipeButtons_.size(); ++i) {
    swipeButtons_[i]->setFrame(
        Rect::make(static_cast<double>(i) * kSwipeButtonWidth, 0, kSwipeButtonWidth, row.height()));
  }
}

// A button with a transition stays shrunk until the fraction of it in view reaches its threshold;
// an offset of 1.5 button widths gives button 0 a fraction of 1 and button 1 a fraction of 0.5.
// The previous state is read from whether the transform is the identity, and an animation is added
// only when animated and that state flipped.
void TableView::scaleSwipeButtons(bool animated) {
  for (std::size_t i = 0; i < swipeButtons_.size() && i < swipeActions_.size(); ++i) {
    const auto& transition = swipeActions_[i].transition;
    if (!transition) continue;
    auto& button = *swipeButtons_[i];
    // How much of this button is in view.
    const double shown = std::clamp(
        (swipeOffset_ - static_cast<double>(i) * kSwipeButtonWidth) / kSwipeButtonWidth, 0.0, 1.0);
    const bool grown = shown >= transition->threshold;
    const bool wasGrown = button.transform().isIdentity();
    button.setTransform(
        grown ? AffineTransform::identity()
              : AffineTransform::scale(transition->initialScale, transition->initialScale));
    if (!animated || grown == wasGrown) continue;
    auto scale = BasicAnimation::make("transform.scale");
    scale->fromValue = grown ? transition->initialScale : 1.0 / transition->initialScale;
    scale->toValue = 1;
    scale->duration = transition->durationSeconds;
    button.layer().add(scale, "swipeScale");
  }
}

std::shared_ptr<View> TableView::hitTest(Point point) {
  auto hit = ScrollView::hitTest(point);
  // While a row is open, the table takes every touch but those on the buttons.
  if (hit && swipedRow_ && swipeView_ && !hit->isDescendant(*swipeView_)) {
    return std::static_pointer_cast<View>(shared_from_this());
  }
  return hit;
}

// While a row is open, any touch ending only closes it; otherwise a release inside selects the row
// under the point.
void TableView::touchEnded(Point point, bool inside) {
  if (swipedRow_) {
    hideSwipeActions();
    return;
  }
  if (!inside) return;
  if (auto row = indexPathForRow(point)) simulateSelectRow(*row);
}

// Takes only mostly horizontal drags that start on a row; a drag on the row already open continues
// from its current offset instead of 0.
bool TableView::takesDrag(Point start, Point translation) {
  if (std::fabs(translation.x) <= std::fabs(translation.y)) return false;
  // The start is in the table's own (content) coordinates.
  dragRow_ = indexPathForRow(start);
  if (!dragRow_) return false;
  dragBase_ = swipedRow_ == dragRow_ ? swipeOffset_ : 0;
  return true;
}

void TableView::dragMoved(Point translation) {
  // A leftward drag has a negative x translation, so the offset grows; base 0 and translation -30
  // swipe by 30.
  if (dragRow_) swipeRow(*dragRow_, dragBase_ - translation.x);
}

void TableView::dragEnded(Point translation) {
  if (!dragRow_) return;
  dragMoved(translation);
  dragRow_.reset();
  endSwipe();
}

}  // namespace corvane::ui
