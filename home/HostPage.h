#pragma once

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"

namespace corvane::home {

// One page of the host (the home screen, the lock screen, the notification centre): its
// screen, and the extensions that fill it, from start until stop. The host shows one page per
// run and owns it. Main thread.
class HostPage {
 public:
  virtual ~HostPage() = default;

  // The page's screen, to be the window's root.
  virtual std::shared_ptr<ui::ViewController> controller() const = 0;
  // Finds the page's extensions and starts them; what they draw follows on later turns.
  virtual void start() = 0;
  // Ends the extensions' processes.
  virtual void stop() = 0;
  // Edits placed widget `id` to show `place`, as a long press and a choice would; pages
  // without editable widgets leave it.
  virtual void editWidget(const std::string& /*id*/, const std::string& /*place*/) {}
};

}  // namespace corvane::home
