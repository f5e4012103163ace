#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace corvane::ui {

// A stack of controllers; the top one is on screen. It owns the stack. Pushing and popping
// move the appearance calls between the old and new top as a presentation does (will-calls at
// once, did-calls on the next main-loop turn).
class NavigationController : public ViewController {
 public:
  // Call setRoot() (or push) before showing it.
  NavigationController() = default;
  static std::shared_ptr<NavigationController> make(std::shared_ptr<ViewController> root);

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
  std::shared_ptr<ViewController> topViewController() const;
  void setRoot(std::shared_ptr<ViewController> root);

  virtual void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
  // The popped controller; nullptr when only the root is left.
  virtual std::shared_ptr<ViewController> popViewController(bool animated);
  std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);

  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden) { barHidden_ = hidden; }

  void loadView() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

 private:
  void show(const std::shared_ptr<ViewController>& incoming,
            const std::shared_ptr<ViewController>& outgoing, bool animated);
  void install(const std::shared_ptr<ViewController>& controller);
  std::vector<std::shared_ptr<ViewController>> stack_;
  bool barHidden_ = false;
};

}  // namespace corvane::ui
