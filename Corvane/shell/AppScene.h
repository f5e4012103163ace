#pragma once

#include <string>
#include <string_view>

#include "platform/base/Check.h"
#include "platform/ui/Scene.h"
#include "platform/ui/SceneConnections.h"

namespace corvane::app {

// How a screen of the app gets its views: from its scene file, resources/scenes/<identifier>.json
// (the identifier is the controller's class name), built for the device the app runs on (the
// phone's layout, or the pad's by the rule of ui::SceneMetrics), in the colours and styles of
// resources/scenes/Theme.json. A scene that cannot be built or connected is a mistake in the
// app: these functions stop the program with the reason (CORVANE_CHECK). Main thread only.

// Makes the app's own kinds of view known to scene files ("HeaderUIView",
// "VerticalAlignmentLabel", "MapView"); a new kind of view that scenes use is added here. Repeating
// it is harmless.
void registerAppViewKinds();

// The scene `identifier`, built for this device.
ui::SceneInstance buildAppScene(std::string_view identifier);

// Builds the scene `identifier`, connects its outlets and actions to `controller` and makes its
// root the controller's view. `controller` lives in a shared_ptr.
template <class Controller>
void loadAppScene(Controller& controller, std::string_view identifier,
                  const ui::SceneConnections<Controller>& connections) {
  ui::SceneInstance scene = buildAppScene(identifier);
  auto connected = connections.connect(scene, controller);
  CORVANE_CHECK(connected.ok(), std::string(identifier) + ": " + connected.error().message);
  controller.setView(scene.root);
}

}  // namespace corvane::app
