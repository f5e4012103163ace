#include "platform/widgets/Gesture.h"

#include <cmath>

#include "platform/widgets/View.h"

namespace corvane::widgets {

namespace {

View gestureView(const View& content, GestureSpec plan) {
  auto node = std::make_shared<Node>();
  node->data.kind = NodeKind::gesture;
  node->data.gesture = std::make_shared<const GestureSpec>(std::move(plan));
  node->children.push_back(content);
  return View(std::move(node));
}

// The children of `node` from the one drawn on top to the one drawn first.
std::vector<const ResolvedNode*> topmostFirst(const ResolvedNode& node) {
  std::vector<const ResolvedNode*> order;
  for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) {
    order.push_back(it->get());
  }
  // A background is drawn behind its content (children: content, background).
  if (node.kind() == NodeKind::background && order.size() == 2) std::swap(order[0], order[1]);
  return order;
}

// Collects, innermost first, the gesture views on the way down to the topmost gesture view
// under `point`. True once one is found.
bool collect(const ResolvedNode& node, ui::Point point, std::vector<const ResolvedNode*>& chain) {
  if (!node.laidOut) return false;
  for (const ResolvedNode* child : topmostFirst(node)) {
    if (collect(*child, point, chain)) {
      if (node.kind() == NodeKind::gesture && node.frame.contains(point)) chain.push_back(&node);
      return true;
    }
  }
  if (node.kind() == NodeKind::gesture && node.frame.contains(point)) {
    chain.push_back(&node);
    return true;
  }
  return false;
}

}  // namespace

View View::onTapGesture(std::function<void(ui::Point)> ended) const {
  GestureSpec plan;
  plan.tapEnded = std::move(ended);
  return gestureView(*this, std::move(plan));
}

View View::onDragGesture(double minimumDistance, std::function<void(ui::Point)> changed,
                         std::function<void(ui::Point)> ended) const {
  GestureSpec plan;
  plan.dragMinimumDistance = std::isfinite(minimumDistance) ? std::max(0.0, minimumDistance) : 0.0;
  plan.dragChanged = std::move(changed);
  plan.dragEnded = std::move(ended);
  return gestureView(*this, std::move(plan));
}

bool GestureSession::begin(const ResolvedNode& root, ui::Point point) {
  cancel();
  std::vector<const ResolvedNode*> chain;
  collect(root, point, chain);
  for (const ResolvedNode* node : chain) {
    const auto& plan = node->data.gesture;
    if (!plan) continue;
    if (!tap_ && plan->tapEnded) tap_ = Target{plan, node->frame.origin};
    if (!drag_ && plan->dragMinimumDistance) drag_ = Target{plan, node->frame.origin};
  }
  tracking_ = tap_ || drag_;
  start_ = point;
  last_ = point;
  return tracking_;
}

void GestureSession::move(ui::Point point) {
  if (!tracking_) return;
  last_ = point;
  if (!dragging_) {
    const double moved = std::hypot(point.x - start_.x, point.y - start_.y);
    if (drag_ && moved >= *drag_->plan->dragMinimumDistance) {
      dragging_ = true;
      tap_.reset();
    } else if (!drag_ && moved > kTapMaximumMovement) {
      // The tap has failed and nothing else wants the touch.
      cancel();
      return;
    } else {
      return;
    }
  }
  // Copies: a handler may end the session by starting another touch.
  const Target target = *drag_;
  if (target.plan->dragChanged) target.plan->dragChanged(target.local(point));
}

void GestureSession::end(ui::Point point) {
  // The last stretch of the touch counts as a move: it may start the drag, or fail the tap.
  if (!(point == last_)) move(point);
  if (!tracking_) return;
  if (!dragging_ && !tap_) {
    // A drag that never started, and no tap to end.
    cancel();
    return;
  }
  // Copies: the handler may start a new touch on this session.
  const Target target = dragging_ ? *drag_ : *tap_;
  const bool dragging = dragging_;
  cancel();
  if (dragging) {
    if (target.plan->dragEnded) target.plan->dragEnded(target.local(point));
  } else {
    target.plan->tapEnded(target.local(point));
  }
}

void GestureSession::cancel() {
  tap_.reset();
  drag_.reset();
  tracking_ = false;
  dragging_ = false;
}

}  // namespace corvane::widgets
