#pragma once

#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace corvane::ui {

// Holds sibling screens and shows the selected one. Owns its controllers.
class TabBarController : public ViewController {
 public:
  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return tabs_; }
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
  std::size_t selectedIndex() const { return selected_; }
  // Out-of-range indexes are ignored.
  void setSelectedIndex(std::size_t index);
  std::shared_ptr<ViewController> selectedViewController() const;

 private:
  std::vector<std::shared_ptr<ViewController>> tabs_;
  std::size_t selected_ = 0;
};

}  // namespace corvane::ui
