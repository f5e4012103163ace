/*
 * Wraps the platform navigation controller so that every push and pop animates. Each push sets the
 * hide-bottom-bar flag on the incoming controller only around the base push. Each pop sets the
 * flag on the controller that is about to become top, based on whether it is the root.
 */
#include "Corvane/shell/BaseUINavigationController.h"

namespace corvane::app {

std::shared_ptr<BaseUINavigationController> BaseUINavigationController::make(
    std::shared_ptr<ui::ViewController> root) {
  auto navigation = std::make_shared<BaseUINavigationController>();
  navigation->setRoot(std::move(root));
  return navigation;
}

void BaseUINavigationController::viewDidLoad() {
  ui::NavigationController::viewDidLoad();
  setAutomaticallyAdjustsScrollViewInsets(false);
}

void BaseUINavigationController::pushViewController(std::shared_ptr<ui::ViewController> controller,
                                                    bool /*animated*/) {
  // Keeps its own pointer because `controller` is moved into the base call, and the flag must
  // still be lowered afterwards.
  auto pushed = controller;
  if (pushed) pushed->setHidesBottomBarWhenPushed(true);
  ui::NavigationController::pushViewController(std::move(controller), true);
  if (pushed) pushed->setHidesBottomBarWhenPushed(false);
}

std::shared_ptr<ui::ViewController> BaseUINavigationController::popViewController(
    bool /*animated*/) {
  const auto& stack = viewControllers();
  const std::size_t count = stack.size();
  // Example: with three controllers, index 1 becomes top and keeps the flag (3 > 2). With two, the
  // root at index 0 gets false. With fewer than two, no flag changes.
  if (count >= 2) stack[count - 2]->setHidesBottomBarWhenPushed(count > 2);
  return ui::NavigationController::popViewController(true);
}

}  // namespace corvane::app
