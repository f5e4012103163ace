/*
 * Runs the window: its root-controller slot, the process-wide key window, touch routing, and
 * keyboard input passed to the field being edited. Changing the root or first showing the window
 * runs the appearance calls, with the did call posted to the main loop. contentChanged tells
 * observers at once and folds display requests into one notification on the next turn. A touch
 * goes to the nearest view that handles touches, which stays tracked until up or cancel.
 */
#include "platform/ui/Window.h"

#include "platform/foundation/MainLoop.h"
#include "platform/ui/TextField.h"

namespace corvane::ui {
namespace {

std::weak_ptr<Window>& keyWindowRef() {
  // Weak, so this reference does not keep the key window alive; once it is gone, keyWindow()
  // answers null.
  static std::weak_ptr<Window> key;
  return key;
}

}  // namespace

Size Window::sizeFor(DeviceIdiom idiom) {
  // The pad idiom gets 1024 by 1366; any other idiom gets the phone size, 390 by 844.
  return idiom == DeviceIdiom::pad ? Size{1024, 1366} : Size{390, 844};
}

std::shared_ptr<Window> Window::make(Size size) {
  return std::shared_ptr<Window>(new Window(Rect{{0, 0}, size}));
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
  // Setting the same root again does nothing, so no appearance calls repeat.
  if (controller == root_) return;
  auto old = std::move(root_);
  // Appearance calls run only while the window is visible. The old root's will- and did-disappear
  // both run synchronously, around removal of its view.
  if (old && visible_) old->beginDisappearance(false);
  if (old && old->isViewLoaded()) old->view()->removeFromSuperview();
  if (old && visible_) old->endDisappearance(false);
  root_ = std::move(controller);
  if (root_) {
    auto rootView = root_->view();
    // Inserted at index 0, so the root view stays below presented views, which are added later on
    // top.
    rootView->setPinnedToSuperviewEdges(true);
    insertSubview(rootView, 0);
    if (visible_) {
      root_->beginAppearance(false);
      std::weak_ptr<ViewController> weak = root_;
      foundation::MainLoop::main().async([weak] {
        if (auto c = weak.lock()) c->endAppearance(false);
      });
    }
  }
  contentChanged();
}

std::shared_ptr<ViewController> Window::topViewController() const {
  return root_ ? root_->topmostPresented() : nullptr;
}

void Window::makeKeyAndVisible() {
  // Becomes key on every call, but the root's appearance runs only on the first showing.
  keyWindowRef() = std::static_pointer_cast<Window>(shared_from_this());
  if (visible_) return;
  visible_ = true;
  if (!root_) return;
  root_->beginAppearance(false);
  std::weak_ptr<ViewController> weak = root_;
  foundation::MainLoop::main().async([weak] {
    if (auto c = weak.lock()) c->endAppearance(false);
  });
}

bool Window::isKeyWindow() const {
  return keyWindowRef().lock().get() == this;
}

std::shared_ptr<Window> Window::keyWindow() {
  return keyWindowRef().lock();
}

void Window::addObserver(std::weak_ptr<WindowObserver> observer) {
  observers_.push_back(std::move(observer));
}

void Window::scheduleDisplay() {
  // Many contentChanged calls in one turn give a single windowNeedsDisplay.
  if (displayScheduled_) return;
  displayScheduled_ = true;
  std::weak_ptr<View> weak = weak_from_this();
  foundation::MainLoop::main().async([weak] {
    auto window = std::static_pointer_cast<Window>(weak.lock());
    if (!window) return;
    // Cleared before notifying, so an observer that changes content schedules a new pass.
    window->displayScheduled_ = false;
    // Iterates a copy, so an observer may add observers while being notified.
    auto observers = window->observers_;
    for (const auto& o : observers) {
      if (auto observer = o.lock()) observer->windowNeedsDisplay(*window);
    }
  });
}

void Window::contentChanged() {
  // Expired observers are pruned only here.
  std::erase_if(observers_, [](const auto& o) { return o.expired(); });
  auto observers = observers_;
  for (const auto& o : observers) {
    if (auto observer = o.lock()) observer->windowContentChanged(*this);
  }
  scheduleDisplay();
}

void Window::touchDown(Point point) {
  auto target = hitTest(point);
  while (target && target.get() != this && !target->handlesTouches()) target = target->superview();
  if (!target || target.get() == this) {
    tracked_.reset();
    return;
  }
  tracked_ = target;
  target->touchBegan(target->convertFromView(point, this));
}

void Window::touchMove(Point point) {
  auto target = tracked_.lock();
  // Moves are dropped once the view has left this window, but it stays tracked until up or cancel.
  if (!target || target->window().get() != this) return;
  target->touchMoved(target->convertFromView(point, this));
}

void Window::touchUp(Point point) {
  auto target = tracked_.lock();
  tracked_.reset();
  if (!target) return;
  // A handler may have taken the view out of the window meanwhile; its touch is cancelled.
  if (target->window().get() != this) {
    target->touchCancelled();
    return;
  }
  const Point local = target->convertFromView(point, this);
  // The second argument says whether the touch lifted inside the view, so a touch dragged off a
  // button ends with false.
  target->touchEnded(local, target->pointInside(local));
}

void Window::touchCancel() {
  auto target = tracked_.lock();
  tracked_.reset();
  if (target) target->touchCancelled();
}

bool Window::secondaryClickAt(Point point) {
  auto self = shared_from_this();
  // Offers the click to the hit view and then each ancestor, stopping at the first that accepts.
  for (auto target = hitTest(point); target && target.get() != this; target = target->superview()) {
    if (target->secondaryClick(target->convertFromView(point, this))) return true;
  }
  return false;
}

void Window::tap(Point point) {
  // Keeps the window alive while touch handlers run.
  auto self = shared_from_this();
  touchDown(point);
  touchUp(point);
}

namespace {

// The field being edited, when it lies in `window`.
std::shared_ptr<TextField> editedFieldIn(const Window& window) {
  auto field = TextField::firstResponder();
  // The first responder counts only when it lies in this window.
  return field && field->window().get() == &window ? field : nullptr;
}

}  // namespace

bool Window::wantsTextInput() const {
  return editedFieldIn(*this) != nullptr;
}

std::optional<Rect> Window::textInputRect() const {
  auto field = editedFieldIn(*this);
  if (!field) return std::nullopt;
  // The field's origin in window coordinates, with the field's own size.
  return Rect{field->convertToView({0, 0}, this), field->bounds().size};
}

void Window::insertText(std::string_view text) {
  if (auto field = editedFieldIn(*this)) field->insertText(text);
}

void Window::deleteBackward() {
  if (auto field = editedFieldIn(*this)) field->deleteBackward();
}

void Window::pressReturn() {
  if (auto field = editedFieldIn(*this)) field->returnKeyPressed();
}

void Window::layoutSubviews() {
  View::layoutSubviews();
}

}  // namespace corvane::ui
