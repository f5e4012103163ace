#pragma once

#include <memory>
#include <string_view>

#include "Corvane/screens/DetailUIViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/SceneConnections.h"
#include "platform/ui/View.h"

namespace corvane::app {

// The views of its scene that the screen keeps, each named once (CORVANE_SCENE_OUTLETS).
#define CORVANE_SETTING_OUTLETS(X)   \
  X(ui::View, viewLayer1)            \
  X(ui::Label, labelGuidance)        \
  X(ui::View, viewIconIntro)         \
  X(ui::Label, labelIconIntro)       \
  X(ui::View, viewIndexIntro)        \
  X(ui::Label, labelIndexIntro)      \
  X(ui::Label, labelAppearance)      \
  X(ui::View, viewTheme)             \
  X(ui::Label, labelTheme)           \
  X(ui::View, viewAppIcon)           \
  X(ui::Label, labelAppIcon)         \
  X(ui::View, viewTemperatureUnit)   \
  X(ui::Label, labelTemperatureUnit) \
  X(ui::Label, labelMessage)         \
  X(ui::View, viewNotification)      \
  X(ui::Label, labelNotification)

// The settings hub, opened from the About screen: nine captions in three groups, four rows
// that open the icon and index explanations, the theme page and the app-icon chooser, and two
// rows (temperature unit, notification) that do nothing: the unit is switched on the main
// screen. It reads and writes no setting. Main thread.
class SettingUIViewController : public DetailUIViewController {
 public:
  static constexpr std::string_view kStoryboardIdentifier = "SettingUIViewController";

  CORVANE_SCENE_OUTLETS(CORVANE_SETTING_OUTLETS)

  void viewDidLoad() override;

  void setupTexts();
  // The taps of the four rows that open a page.
  void setupActions();
};

}  // namespace corvane::app
