/*
 * Registers the app's secondary screens in the main storyboard. Each screen's connection table
 * starts from detailConnections, the base header outlets and back action, then adds the screen's
 * own outlets and named actions; the About screen starts empty instead. registerScene wraps a
 * table function in a factory that builds the table on the first creation of that screen type and
 * loads a fresh controller's scene with it. The Siri screen is registered as a bare controller.
 */
#include "Corvane/screens/ExtraScenes.h"

#include <memory>
#include <string>

#include "Corvane/screens/AboutUIViewController.h"
#include "Corvane/screens/AppIconUIViewController.h"
#include "Corvane/screens/IconIntroUIViewController.h"
#include "Corvane/screens/IndexIntroUIViewController.h"
#include "Corvane/screens/InfoTwoUIViewController.h"
#include "Corvane/screens/NoiseUIViewController.h"
#include "Corvane/screens/SettingUIViewController.h"
#include "Corvane/screens/SiriUIViewController.h"
#include "Corvane/screens/SunriseUIViewController.h"
#include "Corvane/screens/ThemeUIViewController.h"
#include "Corvane/shell/AppScene.h"
#include "platform/ui/Storyboard.h"

namespace corvane::app {

namespace {

// Every screen here has the header and the back key.
template <class Screen>
ui::SceneConnections<Screen> detailConnections() {
  // The table is typed for the concrete screen while the base outlets and actionBack bind through
  // DetailUIViewController, its base.
  ui::SceneConnections<Screen> connections;
  DetailUIViewController::connectOutlets(connections);
  connections.action("actionBack", &DetailUIViewController::actionBack);
  return connections;
}

ui::SceneConnections<SunriseUIViewController> sunriseConnections() {
  using S = SunriseUIViewController;
  auto c = detailConnections<S>();
  S::connectOutlets(c);
  return c;
}

ui::SceneConnections<NoiseUIViewController> noiseConnections() {
  using S = NoiseUIViewController;
  auto c = detailConnections<S>();
  S::connectOutlets(c);
  // Each slider's action goes to the volume of its own row; actionPlay toggles all three sounds
  // together.
  c.action("actionSlider0", &S::actionSlider0)
      .action("actionSlider1", &S::actionSlider1)
      .action("actionSlider2", &S::actionSlider2)
      .action("actionPlay", &S::actionPlay);
  return c;
}

ui::SceneConnections<SettingUIViewController> settingConnections() {
  using S = SettingUIViewController;
  auto c = detailConnections<S>();
  S::connectOutlets(c);
  return c;
}

ui::SceneConnections<ThemeUIViewController> themeConnections() {
  using S = ThemeUIViewController;
  auto c = detailConnections<S>();
  S::connectOutlets(c);
  return c;
}

ui::SceneConnections<IconIntroUIViewController> iconIntroConnections() {
  using S = IconIntroUIViewController;
  auto c = detailConnections<S>();
  S::connectOutlets(c);
  return c;
}

ui::SceneConnections<IndexIntroUIViewController> indexIntroConnections() {
  using S = IndexIntroUIViewController;
  auto c = detailConnections<S>();
  S::connectOutlets(c);
  return c;
}

ui::SceneConnections<AppIconUIViewController> appIconConnections() {
  using S = AppIconUIViewController;
  auto c = detailConnections<S>();
  S::connectOutlets(c);
  return c;
}

ui::SceneConnections<InfoTwoUIViewController> infoTwoConnections() {
  using S = InfoTwoUIViewController;
  auto c = detailConnections<S>();
  S::connectOutlets(c);
  // Beyond the base, the music page adds only its mute action.
  c.action("actionMute", &S::actionMute);
  return c;
}

ui::SceneConnections<AboutUIViewController> aboutConnections() {
  using S = AboutUIViewController;
  // Built by hand rather than through detailConnections, so actionBack is not bound for this
  // screen.
  ui::SceneConnections<S> c;
  // The header of every detail screen, without its back key.
  DetailUIViewController::connectOutlets(c);
  S::connectOutlets(c);
  // Action names are kept exactly as written, including the actionMuisc ones; each string binds to
  // the member beside it.
  c.action("actionLeftNavbar", &S::actionLeftNavbar)
      .action("actionSetting", &S::actionSetting)
      .action("actionShowInfoTwo", &S::actionShowInfoTwo)
      .action("actionShowInfo", &S::actionShowInfo)
      .action("actionWebsite", &S::actionWebsite)
      .action("actionRate", &S::actionRate)
      .action("actionRightNavbar", &S::actionRightNavbar)
      .action("actionSend", &S::actionSend)
      .action("actionMute", &S::actionMute)
      .action("actionMuisc112", &S::actionMuisc112)
      .action("actionMuisc120", &S::actionMuisc120)
      .action("actionMuisc200", &S::actionMuisc200)
      .action("actionMuisc220", &S::actionMuisc220)
      .action("actionMuisc250", &S::actionMuisc250)
      .action("actionMuisc300", &S::actionMuisc300)
      .action("actionMuisc400", &S::actionMuisc400);
  return c;
}

// Registers `Screen` under its identifier: a new controller with its scene loaded.
template <class Screen>
void registerScene(ui::SceneConnections<Screen> (*connections)()) {
  ui::Storyboard::registerScene(std::string(ui::Storyboard::kMainName),
                                std::string(Screen::kStoryboardIdentifier), [connections] {
                                  // Each Screen instantiation has its own lambda, so each screen
                                  // type keeps its own table, built on the first creation and not
                                  // at registration.
                                  static const auto table = connections();
                                  // A new controller every time; only the table is shared.
                                  auto screen = std::make_shared<Screen>();
                                  loadAppScene(*screen, Screen::kStoryboardIdentifier, table);
                                  return screen;
                                });
}

}  // namespace

void registerExtraScenes() {
  // Each call pairs a screen type with its table function; the order only fixes the order of
  // registration.
  registerScene<SunriseUIViewController>(&sunriseConnections);
  registerScene<NoiseUIViewController>(&noiseConnections);
  registerScene<AboutUIViewController>(&aboutConnections);
  registerScene<InfoTwoUIViewController>(&infoTwoConnections);
  registerScene<SettingUIViewController>(&settingConnections);
  registerScene<ThemeUIViewController>(&themeConnections);
  registerScene<IconIntroUIViewController>(&iconIntroConnections);
  registerScene<IndexIntroUIViewController>(&indexIntroConnections);
  registerScene<AppIconUIViewController>(&appIconConnections);
  // The Siri screen gets a bare controller: no scene file is loaded and no outlets or actions are
  // connected here.
  ui::Storyboard::registerScene(std::string(ui::Storyboard::kMainName),
                                std::string(SiriUIViewController::kStoryboardIdentifier),
                                [] { return std::make_shared<SiriUIViewController>(); });
}

}  // namespace corvane::app
