#pragma once

#include <memory>
#include <string_view>

#include "Corvane/shell/BaseUIViewController.h"
#include "Corvane/shell/HeaderUIView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SceneConnections.h"

namespace corvane::app {

// The views of its scene that the screen keeps, each named once (CORVANE_SCENE_OUTLETS).
#define CORVANE_BLUETOOTH_MAIN_OUTLETS(X) \
  X(HeaderUIView, headerView)             \
  X(ui::Button, btnBack)                  \
  X(ui::Label, labelCorvaneStation1)

// The station's entry screen, opened from the main screen's station button: a title, a back
// button and the way to the device screen. Runs the status header's timer while it is on.
// Outlets are weak (the scene's root view owns the views). Main thread.
class BluetoothMainUIViewController : public BaseUIViewController {
 public:
  static constexpr std::string_view kDeviceSceneIdentifier = "BluetoothUIViewController";

  CORVANE_SCENE_OUTLETS(CORVANE_BLUETOOTH_MAIN_OUTLETS)

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void didReceiveMemoryWarning() override;

  virtual void setupUI();
  // Presents the device screen full screen, when the storyboard has one.
  virtual void openBluetoothScreen();

  void actionBack();
  void actionShowBluetooth1();
};

}  // namespace corvane::app
