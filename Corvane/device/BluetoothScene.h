#pragma once

#include <memory>

#include "Corvane/device/BluetoothMainUIViewController.h"
#include "Corvane/device/BluetoothUIViewController.h"

namespace corvane::app {

// The main storyboard's station scenes: the entry screen and the device screen built from
// their scene files (resources/scenes/<class name>.json) for this device, every outlet
// connected and the controls wired to the screens' actions. The game pad and pomodoro panels
// start hidden, as do the speed key and slider; the link's controls start off.

std::shared_ptr<BluetoothMainUIViewController> makeBluetoothMainScene();
std::shared_ptr<BluetoothUIViewController> makeBluetoothScene();

// Registers "BluetoothMainUIViewController" and "BluetoothUIViewController" in the main
// storyboard.
void registerBluetoothScenes();

}  // namespace corvane::app
