// The scene files of the app, and the main screen's scene connected to its screen.

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <typeinfo>

#include "Corvane/shell/AppScene.h"
#include "MainScreenFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Window.h"

namespace corvane::app {
namespace {

std::string hex(const ui::Color& c) {
  auto channel = [](double v) { return static_cast<unsigned>(std::lround(v * 255)); };
  char text[10];
  std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", channel(c.r), channel(c.g), channel(c.b),
                channel(c.a));
  return text;
}

std::string className(const ui::View& view) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(view).name(), nullptr, nullptr, &status);
  std::string text = status == 0 ? name : typeid(view).name();
  std::free(name);
  return text.substr(text.rfind(':') + 1);
}

// One line a view, indented by depth: its class and outlet, its frame and what it shows.
void record(std::ostream& out, const ui::View& view, int depth,
            const std::map<const ui::View*, std::string>& outlets) {
  out << std::string(depth * 2, ' ') << className(view);
  if (auto outlet = outlets.find(&view); outlet != outlets.end()) out << " " << outlet->second;
  const ui::Rect f = view.frame();
  out << " [" << f.x() << ", " << f.y() << ", " << f.width() << ", " << f.height() << "]";
  if (view.isHidden()) out << " hidden";
  if (view.tag()) out << " tag=" << view.tag();
  if (!view.isUserInteractionEnabled()) out << " untouchable";
  if (view.hasTapAction()) out << " tap";
  if (view.backgroundColor()) out << " fill=" << hex(*view.backgroundColor());
  if (view.layer().cornerRadius) out << " corner=" << view.layer().cornerRadius;
  if (view.layer().borderWidth) {
    out << " border=" << view.layer().borderWidth << hex(view.layer().borderColor);
  }
  if (view.clipsToBounds()) out << " clips";
  out << " mode=" << static_cast<int>(view.contentMode());
  if (const auto* label = dynamic_cast<const ui::Label*>(&view)) {
    out << " font=" << label->font().familyName() << "/" << label->font().pointSize()
        << " ink=" << hex(label->textColor())
        << " align=" << static_cast<int>(label->textAlignment())
        << " lines=" << label->numberOfLines();
    if (label->adjustsFontSizeToFitWidth()) out << " fit=" << label->minimumScaleFactor();
    if (label->text()) out << " text=\"" << *label->text() << "\"";
  }
  if (const auto* image = dynamic_cast<const ui::ImageView*>(&view); image && image->image()) {
    out << " image=" << image->image()->name();
  }
  if (const auto* button = dynamic_cast<const ui::Button*>(&view)) {
    const ui::EdgeInsets e = button->imageEdgeInsets;
    out << " insets=" << e.top << "," << e.left << "," << e.bottom << "," << e.right;
    if (auto image = button->image(ui::ControlState::normal)) out << " image=" << image->name();
  }
  if (const auto* dots = dynamic_cast<const ui::PageControl*>(&view)) {
    out << " pages=" << dots->numberOfPages();
  }
  out << "\n";
  for (const auto& sub : view.subviews()) record(out, *sub, depth + 1, outlets);
}

// A mistake in a scene file stops the app when the screen opens; here it fails first, for the
// phone and for the pad.
TEST(AppScenes, everySceneFileBuildsOnThePhoneAndThePad) {
  testing::TestEnvironment env;
  registerAppViewKinds();
  // The pixel fonts scenes may name, as the program registers them when it starts; the
  // later tests see none.
  struct PixelFonts {
    PixelFonts() {
      for (const char* family : {"Minecraft", "PixelPlay", "Zpix"}) {
        ui::Font::registerFamily(family);
      }
    }
    ~PixelFonts() { ui::Font::resetRegistryForTesting(); }
  } fonts;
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

// The main scene as built, view by view, against its record (written anew with
// CORVANE_UPDATE_REFERENCE=1): a moved, restyled or missing view shows as the first line that
// differs, on the phone or on the pad.
TEST(AppScenes, mainSceneMatchesItsLayoutRecordOnThePhoneAndThePad) {
  testing::TestEnvironment env;
  for (const auto& [model, file] : {std::pair{system::Model::iPhone14, "main-phone.txt"},
                                    std::pair{system::Model::iPad10, "main-pad.txt"}}) {
    SCOPED_TRACE(file);
    system::DeviceModel::setCurrentForTesting(model);
    const ui::SceneInstance scene = buildAppScene("MainUIViewController");
    system::DeviceModel::setCurrentForTesting(std::nullopt);
    std::map<const ui::View*, std::string> outlets;
    for (const auto& [name, view] : scene.outlets) outlets[view.get()] = name;
    std::ostringstream made;
    record(made, *scene.root, 0, outlets);

    const std::filesystem::path path = std::filesystem::path(CORVANE_LAYOUT_DIR) / file;
    if (const char* update = std::getenv("CORVANE_UPDATE_REFERENCE");
        update && std::string(update) == "1") {
      std::ofstream(path) << made.str();
      continue;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << "no record; run with CORVANE_UPDATE_REFERENCE=1";
    std::istringstream actual(made.str());
    std::string expectedLine;
    std::string actualLine;
    for (int line = 1; std::getline(in, expectedLine); ++line) {
      std::getline(actual, actualLine);
      ASSERT_EQ(actualLine, expectedLine) << "line " << line;
    }
    EXPECT_FALSE(std::getline(actual, actualLine)) << "more views than recorded: " << actualLine;
  }
}

class MainSceneTest : public test::MainScreenFixture {};

TEST_F(MainSceneTest, connectsEveryOutletOfTheScreen) {
  build();
#define CORVANE_EXPECT_CONNECTED(Type, name) EXPECT_FALSE(screen->name.expired()) << #name;
  CORVANE_MAIN_OUTLETS(CORVANE_EXPECT_CONNECTED)
#undef CORVANE_EXPECT_CONNECTED
  // The outlets are the scene's views: the screen's root holds them.
  EXPECT_TRUE(screen->labelTemperature.lock()->isDescendant(*screen->view()));
}

}  // namespace
}  // namespace corvane::app
