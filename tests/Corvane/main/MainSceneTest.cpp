// The scene files of the app, and the main screen's scene connected to its screen.

#include <gtest/gtest.h>

#include <filesystem>

#include "Corvane/shell/AppScene.h"
#include "MainScreenFixture.h"
#include "platform/ui/Window.h"

namespace corvane::app {
namespace {

// A mistake in a scene file stops the app when the screen opens; here it fails first, for the
// phone and for the pad.
TEST(AppScenes, everySceneFileBuildsOnThePhoneAndThePad) {
  testing::TestEnvironment env;
  registerAppViewKinds();
  auto theme = ui::SceneTheme::main();
  ASSERT_TRUE(theme.ok()) << theme.error().message;
  const auto dir = foundation::Bundle::main().resourceDirectory() / "scenes";
  int scenes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().stem() == "Theme") continue;
    SCOPED_TRACE(entry.path().filename().string());
    auto scene = ui::Scene::load(entry.path());
    ASSERT_TRUE(scene.ok()) << scene.error().message;
    for (auto idiom : {ui::DeviceIdiom::phone, ui::DeviceIdiom::pad}) {
      const ui::SceneMetrics metrics(scene->designSize(), ui::Window::sizeFor(idiom),
                                     idiom == ui::DeviceIdiom::pad);
      auto built = scene->instantiate(*theme, metrics);
      EXPECT_TRUE(built.ok()) << built.error().message;
    }
    ++scenes;
  }
  EXPECT_GT(scenes, 0);
}

class MainSceneTest : public test::MainScreenFixture {};

TEST_F(MainSceneTest, connectsEveryOutletOfTheScreen) {
  build();
#define CORVANE_MAIN_OUTLET(Type, name) EXPECT_FALSE(screen->name.expired()) << #name;
#include "Corvane/main/MainOutlets.inc"
#undef CORVANE_MAIN_OUTLET
  // The outlets are the scene's views: the screen's root holds them.
  EXPECT_TRUE(screen->labelTemperature.lock()->isDescendant(*screen->view()));
}

}  // namespace
}  // namespace corvane::app
