#include "Corvane/shell/AppScene.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Corvane/shell/HeaderUIView.h"
#include "Corvane/shell/VerticalAlignmentLabel.h"
#include "platform/system/DeviceModel.h"
#include "platform/ui/ViewKinds.h"
#include "platform/ui/Window.h"

namespace corvane::app {

void registerAppViewKinds() {
  ui::ViewKinds::add<HeaderUIView>("HeaderUIView");
  ui::ViewKinds::add<VerticalAlignmentLabel>("VerticalAlignmentLabel");
}

void stopOnBrokenScene(std::string_view identifier, std::string_view reason) {
  std::fprintf(stderr, "%s:%d: the scene %.*s cannot be built: %.*s\n", __FILE__, __LINE__,
               static_cast<int>(identifier.size()), identifier.data(),
               static_cast<int>(reason.size()), reason.data());
  std::abort();
}

ui::SceneInstance buildAppScene(std::string_view identifier) {
  static const bool kindsRegistered = (registerAppViewKinds(), true);
  (void)kindsRegistered;
  auto scene = ui::Scene::named(identifier);
  if (!scene) stopOnBrokenScene(identifier, scene.error().message);
  auto theme = ui::SceneTheme::main();
  if (!theme) stopOnBrokenScene(identifier, theme.error().message);
  const bool pad = system::DeviceModel::isPad(system::DeviceModel::current());
  const ui::SceneMetrics metrics(
      scene->designSize(), ui::Window::sizeFor(pad ? ui::DeviceIdiom::pad : ui::DeviceIdiom::phone),
      pad);
  auto instance = scene->instantiate(*theme, metrics);
  if (!instance) stopOnBrokenScene(identifier, instance.error().message);
  return std::move(instance).value();
}

}  // namespace corvane::app
