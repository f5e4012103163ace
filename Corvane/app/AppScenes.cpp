#include "Corvane/app/AppScenes.h"

#include "Corvane/main/MainScene.h"

namespace corvane::app {

void registerAppScenes() {
  // Screen libraries add their registration here (and their target to this program's link
  // list) as they land. Until the main screen's library registers kMainSceneIdentifier, the
  // program reports that the main screen is missing.
  registerMainScene();
}

}  // namespace corvane::app
