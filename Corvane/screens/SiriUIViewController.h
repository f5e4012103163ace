#pragma once

#include <string_view>

#include "Corvane/shell/BaseUIViewController.h"

namespace corvane::app {

// An empty screen kept in the storyboard; nothing opens it yet.
class SiriUIViewController : public BaseUIViewController {
 public:
  static constexpr std::string_view kStoryboardIdentifier = "SiriUIViewController";
};

}  // namespace corvane::app
