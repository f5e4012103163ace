/*
 * The screen base turns off automatic scroll insets on load and forwards the appearance and
 * memory-warning calls unchanged. It also plays the haptic used when one screen opens another.
 */
#include "Corvane/shell/BaseUIViewController.h"

#include "platform/system/ImpactFeedbackGenerator.h"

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

void BaseUIViewController::playMediumImpact() {
  // A fresh generator on each call. It is prepared right before its single impact.
  system::ImpactFeedbackGenerator generator(system::ImpactStyle::Medium);
  generator.prepare();
  generator.impactOccurred();
}

}  // namespace corvane::app
