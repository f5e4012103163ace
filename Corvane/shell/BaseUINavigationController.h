#pragma once

#include <memory>

#include "platform/ui/NavigationController.h"

namespace corvane::app {

// A navigation base that always animates and hides the bottom bar of what it shows above the
// root: a pushed screen has the flag up only while the push runs; a pop raises it again on
// the new top unless that is the root. Main thread.
class BaseUINavigationController : public ui::NavigationController {
 public:
  static std::shared_ptr<BaseUINavigationController> make(std::shared_ptr<ui::ViewController> root);

  void viewDidLoad() override;
  bool prefersHomeIndicatorAutoHidden() const override { return true; }

  // `animated` is ignored: both always animate.
  void pushViewController(std::shared_ptr<ui::ViewController> controller, bool animated) override;
  std::shared_ptr<ui::ViewController> popViewController(bool animated) override;
};

}  // namespace corvane::app
