/*
 * Builds one screen's scene: the app's view kinds are registered once, the named scene and the
 * main theme are loaded, metrics are picked for a phone or a pad, and the instance is returned.
 * Any failed step stops the program through CORVANE_CHECK.
 */
#include "Corvane/shell/AppScene.h"

#include "Corvane/shell/HeaderUIView.h"
#include "Corvane/shell/VerticalAlignmentLabel.h"
#include "platform/maps/MapView.h"
#include "platform/system/DeviceModel.h"
#include "platform/ui/ViewKinds.h"
#include "platform/ui/Window.h"

namespace corvane::app {

void registerAppViewKinds() {
  ui::ViewKinds::add<HeaderUIView>("HeaderUIView");
  ui::ViewKinds::add<VerticalAlignmentLabel>("VerticalAlignmentLabel");
  ui::ViewKinds::add<maps::MapView>("MapView");
}

ui::SceneInstance buildAppScene(std::string_view identifier) {
  // The comma expression runs the registration inside a function-local static initializer, so it
  // happens on the first call only and later scenes skip it.
  static const bool kindsRegistered = (registerAppViewKinds(), true);
  (void)kindsRegistered;
  auto scene = ui::Scene::named(identifier);
  CORVANE_CHECK(scene.ok(), scene.error().message);
  auto theme = ui::SceneTheme::main();
  CORVANE_CHECK(theme.ok(), theme.error().message);
  const bool pad = system::DeviceModel::isPad(system::DeviceModel::current());
  const ui::SceneMetrics metrics(
      scene->designSize(), ui::Window::sizeFor(pad ? ui::DeviceIdiom::pad : ui::DeviceIdiom::phone),
      pad);
  auto instance = scene->instantiate(*theme, metrics);
  CORVANE_CHECK(instance.ok(), instance.error().message);
  return std::move(instance).value();
}

}  // namespace corvane::app
