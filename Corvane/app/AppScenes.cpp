#include "Corvane/app/AppScenes.h"

#include "Corvane/device/BluetoothScene.h"
#include "Corvane/main/MainScene.h"
#include "Corvane/screens/ExtraScenes.h"

namespace corvane::app {

void registerAppScenes() {
  // Each screen library adds its registration here, and its target to this program's link
  // list. The main screen registers kMainSceneIdentifier as the main storyboard's first scene.
  registerMainScene();
  registerBluetoothScenes();
  registerExtraScenes();
}

}  // namespace corvane::app
