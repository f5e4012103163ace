/*
 * Builds the two station screens from their scene files and registers them in the main storyboard.
 * Each make function creates the screen under shared ownership. It then loads the scene with a
 * connection table that binds outlet names and action names to the screen's members. The tables
 * are built once and reused for every later screen. registerBluetoothScenes must run before the
 * storyboard is asked for either identifier.
 */
#include "Corvane/device/BluetoothScene.h"

#include <string>

#include "Corvane/shell/AppScene.h"
#include "platform/ui/Storyboard.h"

namespace corvane::app {

namespace {

// The entry screen's side of its scene (resources/scenes/BluetoothMainUIViewController.json).
ui::SceneConnections<BluetoothMainUIViewController> entryConnections() {
  using S = BluetoothMainUIViewController;
  ui::SceneConnections<S> connections;
  // connectOutlets comes from the outlet macro, so each outlet in the list is bound under its own
  // name.
  S::connectOutlets(connections);
  connections.action("actionBack", &S::actionBack)
      .action("actionShowBluetooth1", &S::actionShowBluetooth1);
  return connections;
}

// The device screen's side of its scene (resources/scenes/BluetoothUIViewController.json).
ui::SceneConnections<BluetoothUIViewController> deviceConnections() {
  using S = BluetoothUIViewController;
  ui::SceneConnections<S> connections;
  S::connectOutlets(connections);
  // Each name must match an action name in the device scene file, or that control reaches nothing.
  connections.action("actionBack", &S::actionBack)
      .action("actionWeather", &S::actionWeather)
      .action("actionAbout", &S::actionAbout)
      .action("actionWatchMode", &S::actionWatchMode)
      .action("actionTempMode", &S::actionTempMode)
      .action("actionGameShow", &S::actionGameShow)
      .action("actionSpeedShow", &S::actionSpeedShow)
      .action("actionSpeedChange", &S::actionSpeedChange)
      .action("actionTomato", &S::actionTomato)
      .action("actionTomatoChange", &S::actionTomatoChange)
      .action("actionTomatoPlay", &S::actionTomatoPlay)
      // The keys' actions come with the touch itself; their senders answer the same touch.
      .action("actionGameUp", &S::actionGameUp)
      .action("actionGameDown", &S::actionGameDown)
      .action("actionGameLeft", &S::actionGameLeft)
      .action("actionGameRight", &S::actionGameRight)
      .action("actionGameA", &S::actionGameA)
      .action("actionGameB", &S::actionGameB);
  return connections;
}

}  // namespace

std::shared_ptr<BluetoothMainUIViewController> makeBluetoothMainScene() {
  auto screen = std::make_shared<BluetoothMainUIViewController>();
  // This function-local static is built on the first call only, with thread-safe initialisation,
  // and every entry screen made later shares it.
  static const auto connections = entryConnections();
  loadAppScene(*screen, "BluetoothMainUIViewController", connections);
  return screen;
}

std::shared_ptr<BluetoothUIViewController> makeBluetoothScene() {
  auto screen = std::make_shared<BluetoothUIViewController>();
  static const auto connections = deviceConnections();
  // The identifier is the entry screen's constant, the same one registered below, so loading and
  // registration use one name.
  loadAppScene(*screen, BluetoothMainUIViewController::kDeviceSceneIdentifier, connections);
  return screen;
}

void registerBluetoothScenes() {
  const std::string main(ui::Storyboard::kMainName);
  ui::Storyboard::registerScene(main, "BluetoothMainUIViewController",
                                [] { return makeBluetoothMainScene(); });
  ui::Storyboard::registerScene(main,
                                std::string(BluetoothMainUIViewController::kDeviceSceneIdentifier),
                                [] { return makeBluetoothScene(); });
}

}  // namespace corvane::app
