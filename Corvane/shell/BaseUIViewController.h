#pragma once

#include "platform/ui/ViewController.h"

namespace corvane::app {

// The base of the app's screens: scroll views get no automatic insets and the home indicator
// may hide itself. The appearance calls are forwarded, so a screen forwards to this class
// first and then does its own work. Main thread.
class BaseUIViewController : public ui::ViewController {
 public:
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void didReceiveMemoryWarning() override;
  bool prefersHomeIndicatorAutoHidden() const override { return true; }
};

// A full-screen base with nothing of its own beyond BaseUIViewController.
class BaseFullUIViewController : public BaseUIViewController {};

}  // namespace corvane::app
