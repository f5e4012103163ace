#include "Corvane/shell/BaseUIViewController.h"

namespace corvane::app {

void BaseUIViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  setAutomaticallyAdjustsScrollViewInsets(false);
}

void BaseUIViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
}

void BaseUIViewController::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
}

void BaseUIViewController::didReceiveMemoryWarning() {
  ui::ViewController::didReceiveMemoryWarning();
}

}  // namespace corvane::app
