/*
 * Wires the main screen into the main storyboard. One table of outlet and action connections is
 * built and shared by every screen made. Each screen is built with the service HTTP client and
 * registered as the storyboard's initial scene. The geocoder factory hands out a single shared
 * offline geocoder.
 */
#include "Corvane/main/MainScene.h"

#include <string>

#include "Corvane/shell/AppScene.h"
#include "CorvaneShared/ServiceSession.h"
#include "platform/foundation/MainLoop.h"
#include "platform/location/OfflineGeocoder.h"
#include "platform/system/DeviceModel.h"
#include "platform/ui/Storyboard.h"

namespace corvane::app {

namespace {

// The screen's side of its scene (resources/scenes/MainUIViewController.json): every outlet
// of MainOutlets.inc and the actions of its keys and tiles.
ui::SceneConnections<MainUIViewController> sceneConnections() {
  // Outlets are connected first; then each of the ten action keys of the scene is bound to the
  // screen member of the same name.
  ui::SceneConnections<MainUIViewController> connections;
  MainUIViewController::connectOutlets(connections);
  connections.action("actionSetting", &MainUIViewController::actionSetting)
      .action("actionLocationSetting", &MainUIViewController::actionLocationSetting)
      .action("actionRefresh", &MainUIViewController::actionRefresh)
      .action("actionInfo", &MainUIViewController::actionInfo)
      .action("actionTempUnit", &MainUIViewController::actionTempUnit)
      .action("actionSunrise", &MainUIViewController::actionSunrise)
      .action("actionChart", &MainUIViewController::actionChart)
      .action("actionBluetooth", &MainUIViewController::actionBluetooth)
      .action("actionNoise", &MainUIViewController::actionNoise)
      .action("actionVoice", &MainUIViewController::actionVoice);
  return connections;
}

}  // namespace

std::shared_ptr<MainUIViewController> makeMainScene(
    MainUIViewController::Dependencies dependencies) {
  auto screen = MainUIViewController::make(std::move(dependencies));
  // This function-local static is built on the first call and reused by every later screen; the
  // language makes its initialisation happen once.
  static const auto connections = sceneConnections();
  loadAppScene(*screen, MainUIViewController::kStoryboardIdentifier, connections);
  return screen;
}

std::shared_ptr<net::HttpClient> makeServiceHttpClient() {
  return shared::ServiceSession::makeHttpClient();
}

void registerMainScene() {
  // Addresses come from the world-city table the app carries; one index serves every lookup.
  location::Geocoder::setFactory([] {
    // Being static, every factory call returns the same geocoder, so its index is built once.
    static const auto geocoder = std::make_shared<location::OfflineGeocoder>();
    return geocoder;
  });
  ui::Storyboard::registerScene(
      std::string(ui::Storyboard::kMainName),
      std::string(MainUIViewController::kStoryboardIdentifier),
      [] {
        // Only the HTTP client is filled in; every other dependency keeps its default.
        MainUIViewController::Dependencies dependencies;
        dependencies.http = makeServiceHttpClient();
        return makeMainScene(std::move(dependencies));
      },
      /*initial=*/true);
}

}  // namespace corvane::app
