/*
 * Drives the Bluetooth hub screen. It gives the title the pixel font and forwards appearing and
 * disappearing to the header view. Back plays a haptic and dismisses the screen, and the first
 * device button presents the device screen full-screen from this controller's storyboard.
 */
#include "Corvane/device/BluetoothMainUIViewController.h"

#include "Corvane/device/BluetoothUIViewController.h"
#include "Corvane/foundation/PublicFunction.h"

namespace corvane::app {

void BluetoothMainUIViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  setupUI();
}

void BluetoothMainUIViewController::setupUI() {
  if (auto title = labelCorvaneStation1.lock()) {
    PublicFunction::setLabelPixelFont(*title);
  }
  // Keeps the back image's proportions inside the button.
  if (auto back = btnBack.lock())
    back->imageView()->setContentMode(ui::ContentMode::scaleAspectFit);
}

void BluetoothMainUIViewController::viewWillAppear(bool animated) {
  BaseUIViewController::viewWillAppear(animated);
  // Paired with the header call in viewDidDisappear.
  if (auto header = headerView.lock()) header->screenWillAppear();
}

void BluetoothMainUIViewController::viewDidDisappear(bool animated) {
  BaseUIViewController::viewDidDisappear(animated);
  if (auto header = headerView.lock()) header->screenDidDisappear();
}

void BluetoothMainUIViewController::didReceiveMemoryWarning() {
  BaseUIViewController::didReceiveMemoryWarning();
}

void BluetoothMainUIViewController::actionBack() {
  playMediumImpact();
  dismiss(true);
}

void BluetoothMainUIViewController::actionShowBluetooth1() {
  openBluetoothScreen();
}

void BluetoothMainUIViewController::openBluetoothScreen() {
  auto screen = ui::Storyboard(storyboardName())
                    .instantiate<BluetoothUIViewController>(kDeviceSceneIdentifier);
  // Nothing is presented when the storyboard gives no controller for the identifier.
  if (!screen) return;
  screen->setModalPresentationStyle(ui::ModalPresentationStyle::fullScreen);
  present(screen, true);
}

}  // namespace corvane::app
