/*
 * Implements the view tree. Each view owns its subviews and a layer that mirrors its frame,
 * visibility, alpha, transform and background, and every visual setter flags a redraw. Frame and
 * bounds share one size, and a size change flags layout; layoutIfNeeded runs layoutSubviews from
 * the top down, and the default resizes pinned subviews. Hit-testing and coordinate conversion map
 * each level by frame origin minus bounds origin. The animation helpers apply changes at once and
 * only schedule completions, governed by two file-level settings.
 */
#include "platform/ui/View.h"

#include <algorithm>

#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SingletonRegistry.h"
#include "platform/ui/Window.h"

namespace corvane::ui {
namespace {

bool animationsEnabled = true;
std::function<void(double, double)> animationObserver;

// Registered during static initialisation, so the registry can later put both animation settings
// back to their defaults.
[[maybe_unused]] const bool kViewResetRegistered =
    foundation::SingletonRegistry::add("ViewAnimations", [] {
      animationsEnabled = true;
      animationObserver = nullptr;
    });

}  // namespace

std::shared_ptr<View> View::make(Rect frame) {
  return std::shared_ptr<View>(new View(frame));
}

// Bounds start at the origin with the frame's size, and every setter keeps the layer's frame equal
// to frame_.
View::View(Rect frame) : frame_(frame), bounds_{{0, 0}, frame.size}, layer_(Layer::make()) {
  layer_->frame = frame;
}

View::~View() = default;

void View::setFrame(Rect frame) {
  // An unchanged frame neither flags layout nor redraws; a move without a resize only redraws.
  if (frame == frame_) return;
  if (frame.size != frame_.size) {
    bounds_.size = frame.size;
    needsLayout_ = true;
  }
  frame_ = frame;
  layer_->frame = frame;
  setNeedsDisplay();
}

void View::setBounds(Rect bounds) {
  if (bounds == bounds_) return;
  // A size change resizes the frame about its current centre: a 100×100 frame at (0,0) given 50×50
  // bounds becomes (25,25,50,50). A change of origin alone, as in scrolling, leaves the frame as
  // it is.
  if (bounds.size != bounds_.size) {
    frame_ = Rect::make(frame_.midX() - bounds.width() / 2, frame_.midY() - bounds.height() / 2,
                        bounds.width(), bounds.height());
    layer_->frame = frame_;
    needsLayout_ = true;
  }
  bounds_ = bounds;
  setNeedsDisplay();
}

void View::setCenter(Point center) {
  setFrame(Rect::make(center.x - frame_.width() / 2, center.y - frame_.height() / 2, frame_.width(),
                      frame_.height()));
}

void View::setHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  layer_->hidden = hidden;
  setNeedsDisplay();
}

void View::setAlpha(double alpha) {
  alpha_ = std::clamp(alpha, 0.0, 1.0);
  layer_->opacity = alpha_;
  setNeedsDisplay();
}

void View::setTransform(const AffineTransform& transform) {
  layer_->transform = transform;
  setNeedsDisplay();
}

void View::setBackgroundColor(std::optional<Color> color) {
  layer_->backgroundColor = color;
  setNeedsDisplay();
}

void View::setTintColor(std::optional<Color> color) {
  tintColor_ = color;
  setNeedsDisplay();
}

void View::setContentMode(ContentMode mode) {
  contentMode_ = mode;
  setNeedsDisplay();
}

void View::addSubview(std::shared_ptr<View> view) {
  insertSubview(std::move(view), subviews_.size());
}

void View::insertSubview(std::shared_ptr<View> view, std::size_t index) {
  // Refuses null, itself, and any of its own ancestors, any of which would form a cycle.
  if (!view || view.get() == this || isDescendant(*view)) return;
  if (view->superview().get() == this) {
    // Re-adding moves the view to the given place.
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    const auto from = static_cast<std::size_t>(it - subviews_.begin());
    subviews_.erase(it);
    // The index counts positions before removal: moving b to index 3 among a,b,c,d gives a,c,b,d,
    // and an index at or past the end appends.
    if (index > from) --index;
  } else {
    view->removeFromSuperview();
  }
  subviews_.insert(
      subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
  view->superview_ = weak_from_this();
  // A pinned view fills its new parent at once rather than waiting for layout.
  if (view->pinned_) view->setFrame(Rect{{0, 0}, bounds_.size});
  needsLayout_ = true;
  // The hooks run after the links are set, so an override already sees its new superview and
  // window.
  view->didMoveToSuperview();
  view->notifyMovedToWindow();
  setNeedsDisplay();
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
  if (view && view->superview().get() == this) insertSubview(view, subviews_.size());
}

void View::removeFromSuperview() {
  auto parent = superview_.lock();
  if (!parent) return;
  // The parent may hold the last reference; keep this view alive until we are done.
  auto self = shared_from_this();
  auto& siblings = parent->subviews_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
  superview_.reset();
  parent->needsLayout_ = true;
  parent->setNeedsDisplay();
  // The links are already cleared, so the hooks see no superview.
  didMoveToSuperview();
  notifyMovedToWindow();
}

std::shared_ptr<Window> View::window() const {
  // weak_from_this: this may run while a subclass is still being constructed.
  std::shared_ptr<View> v = std::const_pointer_cast<View>(weak_from_this().lock());
  // The top-most ancestor counts only if it is a Window, so a detached subtree yields null.
  for (auto parent = superview(); parent; parent = parent->superview()) v = parent;
  return std::dynamic_pointer_cast<Window>(v);
}

bool View::isDescendant(const View& ancestor) const {
  for (auto v = superview(); v; v = v->superview()) {
    if (v.get() == &ancestor) return true;
  }
  return false;
}

std::shared_ptr<View> View::viewWithTag(int tag) {
  if (tag_ == tag) return shared_from_this();
  for (const auto& sub : subviews_) {
    if (auto found = sub->viewWithTag(tag)) return found;
  }
  return nullptr;
}

void View::setPinnedToSuperviewEdges(bool pinned) {
  pinned_ = pinned;
  if (auto parent = superview(); parent && pinned) setFrame(Rect{{0, 0}, parent->bounds_.size});
}

void View::layoutIfNeeded() {
  if (needsLayout_) {
    needsLayout_ = false;
    layoutSubviews();
  }
  // Subviews may be added or removed by a child's layout; walk a copy.
  auto children = subviews_;
  for (const auto& sub : children) sub->layoutIfNeeded();
}

void View::layoutSubviews() {
  for (const auto& sub : subviews_) {
    if (sub->pinned_) sub->setFrame(Rect{{0, 0}, bounds_.size});
  }
}

Size View::sizeThatFits(Size) const {
  return frame_.size;
}

void View::sizeToFit() {
  // Keeps the origin and asks the virtual sizeThatFits; the base version returns the current size,
  // so nothing changes.
  const Size s = sizeThatFits(frame_.size);
  setFrame(Rect{frame_.origin, s});
}

void View::setNeedsDisplay() {
  // Counted even when already flagged, while the window is asked only on the first request after
  // the flag was cleared.
  ++displayRequests_;
  const bool wasClean = !needsDisplay_;
  needsDisplay_ = true;
  if (!wasClean) return;
  if (auto w = window()) w->scheduleDisplay();
}

void View::draw(Painter&) {}

void View::setTapAction(std::function<void()> action) {
  tapAction_ = std::move(action);
}

std::shared_ptr<View> View::hitTest(Point point) {
  if (hidden_ || alpha_ < 0.01 || !userInteraction_ || !pointInside(point)) return nullptr;
  // Front-most first; walk a copy in case a subclass's hitTest changes the tree.
  auto children = subviews_;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    const auto& sub = *it;
    // Maps into the child's space by subtracting its frame origin and adding its bounds origin: a
    // child at x=10 scrolled by 5 maps parent x=30 to 25.
    const Point local{point.x - sub->frame_.x() + sub->bounds_.x(),
                      point.y - sub->frame_.y() + sub->bounds_.y()};
    if (auto hit = sub->hitTest(local)) return hit;
  }
  // No child claimed the point, so this view is the hit even without a tap action.
  return shared_from_this();
}

bool View::pointInside(Point point) const {
  return bounds_.contains(point);
}

Point View::toRoot(Point point) const {
  auto parent = superview();
  if (!parent) return point;
  // Steps outward one level at a time, into each parent's space, up to the root.
  return parent->toRoot({point.x - bounds_.x() + frame_.x(), point.y - bounds_.y() + frame_.y()});
}

Point View::fromRoot(Point point) const {
  auto parent = superview();
  if (!parent) return point;
  const Point p = parent->fromRoot(point);
  return {p.x - frame_.x() + bounds_.x(), p.y - frame_.y() + bounds_.y()};
}

Point View::convertToView(Point point, const View* other) const {
  const Point root = toRoot(point);
  return other ? other->fromRoot(root) : root;
}

Point View::convertFromView(Point point, const View* other) const {
  const Point root = other ? other->toRoot(point) : point;
  return fromRoot(root);
}

void View::touchBegan(Point) {}

void View::touchMoved(Point) {}

void View::touchEnded(Point, bool inside) {
  if (inside) simulateTap();
}

void View::touchCancelled() {}

bool View::simulateTap() {
  if (!tapAction_) return false;
  // The action may remove this view or replace the action itself; both stay alive meanwhile.
  auto self = shared_from_this();
  auto action = tapAction_;
  action();
  return true;
}

void View::notifyMovedToWindow() {
  didMoveToWindow();
  // Parents are told before their children, over a copy in case a hook edits the subviews.
  auto children = subviews_;
  for (const auto& sub : children) sub->notifyMovedToWindow();
}

void View::animate(double duration, double delay, AnimationOptions,
                   std::function<void()> animations, std::function<void(bool)> completion) {
  if (animationObserver) animationObserver(duration, delay);
  if (animations) animations();
  if (!completion) return;
  // The completion always receives true; nothing here cancels it.
  auto finish = [completion = std::move(completion)] { completion(true); };
  if (animationsEnabled) {
    // A negative delay or duration counts as 0; a delay of 0.2 and a duration of 0.3 finish after
    // 0.5 seconds.
    foundation::MainLoop::main().asyncAfter(std::max(0.0, delay) + std::max(0.0, duration),
                                            std::move(finish));
  } else {
    foundation::MainLoop::main().async(std::move(finish));
  }
}

void View::animate(double duration, double delay, double, double, AnimationOptions options,
                   std::function<void()> animations, std::function<void(bool)> completion) {
  animate(duration, delay, options, std::move(animations), std::move(completion));
}

void View::animate(double duration, std::function<void()> animations,
                   std::function<void(bool)> completion) {
  animate(duration, 0, 0, std::move(animations), std::move(completion));
}

void View::setAnimationsEnabled(bool enabled) {
  animationsEnabled = enabled;
}

void View::setAnimationObserver(std::function<void(double duration, double delay)> observer) {
  animationObserver = std::move(observer);
}

bool View::areAnimationsEnabled() {
  return animationsEnabled;
}

void View::performWithoutAnimation(const std::function<void()>& actions) {
  // Restores the previous setting rather than true, so nested calls keep an outer disable in
  // force.
  const bool was = animationsEnabled;
  animationsEnabled = false;
  actions();
  animationsEnabled = was;
}

}  // namespace corvane::ui
