#pragma once

#include <memory>
#include <string_view>

#include "Corvane/screens/DetailUIViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace corvane::app {

// The settings hub, opened from the About screen: nine captions in three groups, four rows
// that open the icon and index explanations, the theme page and the app-icon chooser, and two
// rows (temperature unit, notification) that do nothing: the unit is switched on the main
// screen. It reads and writes no setting. Main thread.
class SettingUIViewController : public DetailUIViewController {
 public:
  static constexpr std::string_view kStoryboardIdentifier = "SettingUIViewController";

  std::weak_ptr<ui::View> viewLayer1;
  std::weak_ptr<ui::Label> labelGuidance;
  std::weak_ptr<ui::View> viewIconIntro;
  std::weak_ptr<ui::Label> labelIconIntro;
  std::weak_ptr<ui::View> viewIndexIntro;
  std::weak_ptr<ui::Label> labelIndexIntro;
  std::weak_ptr<ui::Label> labelAppearance;
  std::weak_ptr<ui::View> viewTheme;
  std::weak_ptr<ui::Label> labelTheme;
  std::weak_ptr<ui::View> viewAppIcon;
  std::weak_ptr<ui::Label> labelAppIcon;
  std::weak_ptr<ui::View> viewTemperatureUnit;
  std::weak_ptr<ui::Label> labelTemperatureUnit;
  std::weak_ptr<ui::Label> labelMessage;
  std::weak_ptr<ui::View> viewNotification;
  std::weak_ptr<ui::Label> labelNotification;

  void viewDidLoad() override;

  void setupTexts();
  // The taps of the four rows that open a page.
  void setupActions();
};

}  // namespace corvane::app
