/*
 * Builds the screen from its scene and wires it up. A connection table binds each named outlet and
 * the one action; it comes from the same outlet list as the controller's members. loadScene stops
 * at the first failing step, and a failure is only printed, so the controller is returned either
 * way.
 */
#include "CorvaneWidget/TodayScene.h"

#include <string>

#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/Console.h"
#include "platform/ui/Scene.h"
#include "platform/ui/SceneConnections.h"

namespace corvane::today {
namespace {

ui::SceneConnections<TodayViewController> sceneConnections() {
  ui::SceneConnections<TodayViewController> connections;
// Each outlet's scene name is the text of its member name, so the scene, this table and the
// header's weak members all follow one list.
#define CORVANE_TODAY_OUTLET(Type, name) connections.outlet(#name, &TodayViewController::name);
#include "CorvaneWidget/TodayOutlets.inc"
#undef CORVANE_TODAY_OUTLET
  connections.action("actionCallApplication", &TodayViewController::actionCallApplication);
  return connections;
}

foundation::Status loadScene(TodayViewController& screen) {
  auto scene = ui::Scene::named(TodayViewController::kStoryboardIdentifier);
  if (!scene.ok()) return scene.error();
  auto theme = ui::SceneTheme::main();
  if (!theme.ok()) return theme.error();
  const ui::SceneMetrics metrics(scene->designSize(), scene->designSize(), false);
  auto instance = scene->instantiate(*theme, metrics);
  if (!instance.ok()) return instance.error();
  // Built once and reused by every screen made in this process.
  static const auto connections = sceneConnections();
  if (auto connected = connections.connect(*instance, screen); !connected.ok()) return connected;
  screen.setView(instance->root);
  return foundation::ok();
}

}  // namespace

std::shared_ptr<TodayViewController> makeTodayScene(
    TodayViewController::Dependencies dependencies) {
  auto screen = TodayViewController::make(std::move(dependencies));
  if (auto loaded = loadScene(*screen); !loaded.ok()) {
    foundation::Console::print("Today widget scene: " + loaded.error().message);
  }
  return screen;
}

std::shared_ptr<net::HttpClient> makeTodayHttpClient() {
  auto client = std::make_shared<net::HttpClient>();
  client->setCAFile(shared::ServiceSettings::current().caFileForRequests());
  return client;
}

}  // namespace corvane::today
