/*
 * Keeps a stack of controllers whose last entry is on screen. setRoot, push and pop change the
 * stack first and then call show, which swaps the child views inside the container's view and
 * moves the appearance calls between the outgoing and incoming controllers. The container's own
 * appearance calls are passed on to the current top. Views are installed only once the container's
 * view is loaded; until then loadView installs the top one.
 */
#include "platform/ui/NavigationController.h"

#include "platform/foundation/MainLoop.h"

namespace corvane::ui {

std::shared_ptr<NavigationController> NavigationController::make(
    std::shared_ptr<ViewController> root) {
  auto nav = std::make_shared<NavigationController>();
  nav->setRoot(std::move(root));
  return nav;
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
  return stack_.empty() ? nullptr : stack_.back();
}

void NavigationController::setRoot(std::shared_ptr<ViewController> root) {
  if (!root) return;
  auto outgoing = topViewController();
  // Every earlier controller leaves the stack, and the root becomes the only entry.
  stack_ = {root};
  root->setNavigationController(std::static_pointer_cast<NavigationController>(shared_from_this()));
  // Setting the current root again does no view or appearance work.
  if (outgoing != root) show(root, outgoing, false);
}

void NavigationController::install(const std::shared_ptr<ViewController>& controller) {
  // Before the container's view is loaded there is nothing to add to. loadView installs the top
  // controller then.
  if (!isViewLoaded() || !controller) return;
  auto child = controller->view();
  child->setPinnedToSuperviewEdges(true);
  view()->addSubview(child);
}

void NavigationController::loadView() {
  ViewController::loadView();
  // The top screen fills the container's view.
  install(topViewController());
}

void NavigationController::show(const std::shared_ptr<ViewController>& incoming,
                                const std::shared_ptr<ViewController>& outgoing, bool animated) {
  // While the container is not appearing, only the views are swapped and no controller gets
  // appearance calls. Its own viewWillAppear passes them on later.
  const bool onScreen = isAppearing();
  // Order matters: the outgoing controller hears will-disappear before the incoming one is
  // installed and hears will-appear. The outgoing view is then removed.
  if (onScreen && outgoing) outgoing->beginDisappearance(animated);
  install(incoming);
  if (onScreen && incoming) incoming->beginAppearance(animated);
  if (outgoing && outgoing->isViewLoaded()) outgoing->view()->removeFromSuperview();
  if (!onScreen) return;
  // Did-calls go to the next main-loop turn through weak pointers, so a controller released in
  // between gets no call.
  std::weak_ptr<ViewController> in = incoming;
  std::weak_ptr<ViewController> out = outgoing;
  foundation::MainLoop::main().async([in, out, animated] {
    if (auto c = in.lock()) c->endAppearance(animated);
    if (auto c = out.lock()) c->endDisappearance(animated);
  });
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller,
                                              bool animated) {
  if (!controller) return;
  auto outgoing = topViewController();
  stack_.push_back(controller);
  controller->setNavigationController(
      std::static_pointer_cast<NavigationController>(shared_from_this()));
  show(controller, outgoing, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
  // The root is never popped. With one entry or none, nothing changes.
  if (stack_.size() <= 1) return nullptr;
  auto popped = stack_.back();
  stack_.pop_back();
  show(stack_.back(), popped, animated);
  // The link to this container is cleared only after show has finished with the popped controller.
  popped->setNavigationController({});
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(
    bool animated) {
  if (stack_.size() <= 1) return {};
  // For example, a stack [A, B, C] pops [B, C] and shows A in place of C. Only C was on screen, so
  // only C gets disappearance calls. The popped list keeps stack order.
  std::vector<std::shared_ptr<ViewController>> popped(stack_.begin() + 1, stack_.end());
  stack_.resize(1);
  show(stack_.front(), popped.back(), animated);
  for (const auto& c : popped) c->setNavigationController({});
  return popped;
}

void NavigationController::viewWillAppear(bool animated) {
  if (auto top = topViewController()) top->beginAppearance(animated);
}

void NavigationController::viewDidAppear(bool animated) {
  if (auto top = topViewController()) top->endAppearance(animated);
}

void NavigationController::viewWillDisappear(bool animated) {
  if (auto top = topViewController()) top->beginDisappearance(animated);
}

void NavigationController::viewDidDisappear(bool animated) {
  if (auto top = topViewController()) top->endDisappearance(animated);
}

}  // namespace corvane::ui
