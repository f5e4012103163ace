#pragma once

#include "platform/ui/TabBarController.h"

namespace corvane::app {

// A tab-bar base for scenes that want one; it only lets the home indicator hide.
class BaseUITabBarController : public ui::TabBarController {
 public:
  bool prefersHomeIndicatorAutoHidden() const override { return true; }
};

}  // namespace corvane::app
