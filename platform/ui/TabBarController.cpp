/*
 * Keeps child controllers and a selected index; replacing the list selects the first, and an
 * out-of-range selection reads as nullptr.
 */
#include "platform/ui/TabBarController.h"

namespace corvane::ui {

void TabBarController::setViewControllers(
    std::vector<std::shared_ptr<ViewController>> controllers) {
  tabs_ = std::move(controllers);
  selected_ = 0;
}

void TabBarController::setSelectedIndex(std::size_t index) {
  if (index < tabs_.size()) selected_ = index;
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
  return selected_ < tabs_.size() ? tabs_[selected_] : nullptr;
}

}  // namespace corvane::ui
