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
  ui::SceneConnections<Screen> connections;
  connections.outlet("headerView", &DetailUIViewController::headerView)
      .outlet("btnBack", &DetailUIViewController::btnBack)
      .action("actionBack", &DetailUIViewController::actionBack);
  return connections;
}

ui::SceneConnections<SunriseUIViewController> sunriseConnections() {
  using S = SunriseUIViewController;
  auto c = detailConnections<S>();
  c.outlet("labelDate1", &S::labelDate1)
      .outlet("labelSunrise1", &S::labelSunrise1)
      .outlet("labelSunset1", &S::labelSunset1)
      .outlet("labelMoonrise1", &S::labelMoonrise1)
      .outlet("labelMoonset1", &S::labelMoonset1)
      .outlet("labelMoonPhase1", &S::labelMoonPhase1)
      .outlet("viewCorner1", &S::viewCorner1)
      .outlet("labelDate2", &S::labelDate2)
      .outlet("labelSunrise2", &S::labelSunrise2)
      .outlet("labelSunset2", &S::labelSunset2)
      .outlet("labelMoonrise2", &S::labelMoonrise2)
      .outlet("labelMoonset2", &S::labelMoonset2)
      .outlet("labelMoonPhase2", &S::labelMoonPhase2)
      .outlet("viewCorner2", &S::viewCorner2)
      .outlet("labelDate3", &S::labelDate3)
      .outlet("labelSunrise3", &S::labelSunrise3)
      .outlet("labelSunset3", &S::labelSunset3)
      .outlet("labelMoonrise3", &S::labelMoonrise3)
      .outlet("labelMoonset3", &S::labelMoonset3)
      .outlet("labelMoonPhase3", &S::labelMoonPhase3)
      .outlet("viewCorner3", &S::viewCorner3);
  return c;
}

ui::SceneConnections<NoiseUIViewController> noiseConnections() {
  using S = NoiseUIViewController;
  auto c = detailConnections<S>();
  c.outlet("labelTitle", &S::labelTitle)
      .outlet("labelAppIcon0", &S::labelAppIcon0)
      .outlet("labelAppIcon1", &S::labelAppIcon1)
      .outlet("labelAppIcon2", &S::labelAppIcon2)
      .outlet("sliderApp0", &S::sliderApp0)
      .outlet("sliderApp1", &S::sliderApp1)
      .outlet("sliderApp2", &S::sliderApp2)
      .outlet("imagePlay", &S::imagePlay)
      .action("actionSlider0", &S::actionSlider0)
      .action("actionSlider1", &S::actionSlider1)
      .action("actionSlider2", &S::actionSlider2)
      .action("actionPlay", &S::actionPlay);
  return c;
}

ui::SceneConnections<SettingUIViewController> settingConnections() {
  using S = SettingUIViewController;
  auto c = detailConnections<S>();
  c.outlet("viewLayer1", &S::viewLayer1)
      .outlet("labelGuidance", &S::labelGuidance)
      .outlet("viewIconIntro", &S::viewIconIntro)
      .outlet("labelIconIntro", &S::labelIconIntro)
      .outlet("viewIndexIntro", &S::viewIndexIntro)
      .outlet("labelIndexIntro", &S::labelIndexIntro)
      .outlet("labelAppearance", &S::labelAppearance)
      .outlet("viewTheme", &S::viewTheme)
      .outlet("labelTheme", &S::labelTheme)
      .outlet("viewAppIcon", &S::viewAppIcon)
      .outlet("labelAppIcon", &S::labelAppIcon)
      .outlet("viewTemperatureUnit", &S::viewTemperatureUnit)
      .outlet("labelTemperatureUnit", &S::labelTemperatureUnit)
      .outlet("labelMessage", &S::labelMessage)
      .outlet("viewNotification", &S::viewNotification)
      .outlet("labelNotification", &S::labelNotification);
  return c;
}

ui::SceneConnections<ThemeUIViewController> themeConnections() {
  using S = ThemeUIViewController;
  auto c = detailConnections<S>();
  c.outlet("labelTheme", &S::labelTheme)
      .outlet("viewTheme1", &S::viewTheme1)
      .outlet("labelTheme1", &S::labelTheme1)
      .outlet("viewTheme2", &S::viewTheme2)
      .outlet("labelTheme2", &S::labelTheme2)
      .outlet("viewTheme3", &S::viewTheme3)
      .outlet("labelTheme3", &S::labelTheme3);
  return c;
}

ui::SceneConnections<IconIntroUIViewController> iconIntroConnections() {
  using S = IconIntroUIViewController;
  auto c = detailConnections<S>();
  c.outlet("labelIconIntro", &S::labelIconIntro)
      .outlet("labelInfo1", &S::labelInfo1)
      .outlet("labelInfo2", &S::labelInfo2)
      .outlet("labelInfo3", &S::labelInfo3)
      .outlet("labelInfo4", &S::labelInfo4)
      .outlet("labelInfo5", &S::labelInfo5)
      .outlet("labelInfo6", &S::labelInfo6)
      .outlet("labelInfo7", &S::labelInfo7)
      .outlet("labelInfo8", &S::labelInfo8)
      .outlet("labelInfo9", &S::labelInfo9);
  return c;
}

ui::SceneConnections<IndexIntroUIViewController> indexIntroConnections() {
  using S = IndexIntroUIViewController;
  auto c = detailConnections<S>();
  c.outlet("labelIndexIntro", &S::labelIndexIntro)
      .outlet("labelInfo10", &S::labelInfo10)
      .outlet("labelInfo20", &S::labelInfo20)
      .outlet("labelInfo30", &S::labelInfo30)
      .outlet("labelInfo40", &S::labelInfo40)
      .outlet("labelInfo50", &S::labelInfo50)
      .outlet("labelInfo60", &S::labelInfo60)
      .outlet("labelInfo11", &S::labelInfo11)
      .outlet("labelInfo21", &S::labelInfo21)
      .outlet("labelInfo31", &S::labelInfo31)
      .outlet("labelInfo41", &S::labelInfo41)
      .outlet("labelInfo51", &S::labelInfo51)
      .outlet("labelInfo61", &S::labelInfo61);
  return c;
}

ui::SceneConnections<AppIconUIViewController> appIconConnections() {
  using S = AppIconUIViewController;
  auto c = detailConnections<S>();
  c.outlet("labelAppIcon", &S::labelAppIcon)
      .outlet("labelAppIcon1", &S::labelAppIcon1)
      .outlet("labelAppIcon2", &S::labelAppIcon2)
      .outlet("labelAppIcon3", &S::labelAppIcon3)
      .outlet("labelAppIcon4", &S::labelAppIcon4)
      .outlet("labelAppIcon5", &S::labelAppIcon5)
      .outlet("labelAppIcon6", &S::labelAppIcon6)
      .outlet("labelAppIcon7", &S::labelAppIcon7)
      .outlet("labelAppIcon8", &S::labelAppIcon8)
      .outlet("labelAppIcon9", &S::labelAppIcon9)
      .outlet("labelAppIcon10", &S::labelAppIcon10)
      .outlet("imageAppIcon1", &S::imageAppIcon1)
      .outlet("imageAppIcon2", &S::imageAppIcon2)
      .outlet("imageAppIcon3", &S::imageAppIcon3)
      .outlet("imageAppIcon4", &S::imageAppIcon4)
      .outlet("imageAppIcon5", &S::imageAppIcon5)
      .outlet("imageAppIcon6", &S::imageAppIcon6)
      .outlet("imageAppIcon7", &S::imageAppIcon7)
      .outlet("imageAppIcon8", &S::imageAppIcon8)
      .outlet("imageAppIcon9", &S::imageAppIcon9)
      .outlet("imageAppIcon10", &S::imageAppIcon10)
      .outlet("imageSelect1", &S::imageSelect1)
      .outlet("imageSelect2", &S::imageSelect2)
      .outlet("imageSelect3", &S::imageSelect3)
      .outlet("imageSelect4", &S::imageSelect4)
      .outlet("imageSelect5", &S::imageSelect5)
      .outlet("imageSelect6", &S::imageSelect6)
      .outlet("imageSelect7", &S::imageSelect7)
      .outlet("imageSelect8", &S::imageSelect8)
      .outlet("imageSelect9", &S::imageSelect9)
      .outlet("imageSelect10", &S::imageSelect10);
  return c;
}

ui::SceneConnections<InfoTwoUIViewController> infoTwoConnections() {
  using S = InfoTwoUIViewController;
  auto c = detailConnections<S>();
  c.outlet("btnMute", &S::btnMute)
      .outlet("imageView", &S::imageView)
      .action("actionMute", &S::actionMute);
  return c;
}

ui::SceneConnections<AboutUIViewController> aboutConnections() {
  using S = AboutUIViewController;
  ui::SceneConnections<S> c;
  c.outlet("headerView", &S::headerView)
      .outlet("viewLayer1", &S::viewLayer1)
      .outlet("btnRightNavbar", &S::btnRightNavbar)
      .outlet("btnLeftNavbar", &S::btnLeftNavbar)
      .outlet("btnRate", &S::btnRate)
      .outlet("labelVersion", &S::labelVersion)
      .outlet("btnFeedback", &S::btnFeedback)
      .outlet("btnWebsite", &S::btnWebsite)
      .outlet("labelAppName", &S::labelAppName)
      .outlet("iconLogo", &S::iconLogo)
      .outlet("btnMute", &S::btnMute)
      .outlet("viewMuiscButtons", &S::viewMuiscButtons)
      .outlet("btnMusic112", &S::btnMusic112)
      .outlet("btnMusic120", &S::btnMusic120)
      .outlet("btnMusic200", &S::btnMusic200)
      .outlet("btnMusic220", &S::btnMusic220)
      .outlet("btnMusic250", &S::btnMusic250)
      .outlet("btnMusic300", &S::btnMusic300)
      .outlet("btnMusic400", &S::btnMusic400)
      .outlet("btnShowInfo", &S::btnShowInfo)
      .outlet("btnShowInfoTwo", &S::btnShowInfoTwo)
      .outlet("btnSetting", &S::btnSetting)
      .action("actionLeftNavbar", &S::actionLeftNavbar)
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
                                  static const auto table = connections();
                                  auto screen = std::make_shared<Screen>();
                                  loadAppScene(*screen, Screen::kStoryboardIdentifier, table);
                                  return screen;
                                });
}

}  // namespace

void registerExtraScenes() {
  registerScene<SunriseUIViewController>(&sunriseConnections);
  registerScene<NoiseUIViewController>(&noiseConnections);
  registerScene<AboutUIViewController>(&aboutConnections);
  registerScene<InfoTwoUIViewController>(&infoTwoConnections);
  registerScene<SettingUIViewController>(&settingConnections);
  registerScene<ThemeUIViewController>(&themeConnections);
  registerScene<IconIntroUIViewController>(&iconIntroConnections);
  registerScene<IndexIntroUIViewController>(&indexIntroConnections);
  registerScene<AppIconUIViewController>(&appIconConnections);
  ui::Storyboard::registerScene(std::string(ui::Storyboard::kMainName),
                                std::string(SiriUIViewController::kStoryboardIdentifier),
                                [] { return std::make_shared<SiriUIViewController>(); });
}

}  // namespace corvane::app
