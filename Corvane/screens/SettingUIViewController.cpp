/*
 * Sets up the settings hub once its view loads. It fills nine captions with their texts, applies
 * their fonts, fits the back button image and makes four rows open their pages. Each page is
 * opened by its own storyboard identifier, and the rows reach the hub only through a weak pointer.
 */
#include "Corvane/screens/SettingUIViewController.h"

#include "Corvane/screens/AppIconUIViewController.h"
#include "Corvane/screens/IconIntroUIViewController.h"
#include "Corvane/screens/IndexIntroUIViewController.h"
#include "Corvane/screens/ThemeUIViewController.h"

namespace corvane::app {

namespace {

// A tap on `row` opens the page `Screen` over the hub.
template <class Screen>
void attachOpen(const std::weak_ptr<ui::View>& row,
                const std::weak_ptr<SettingUIViewController>& hub) {
  // A row missing from the scene gets no tap action and raises no error.
  if (auto view = row.lock()) {
    view->setTapAction([hub] {
      // The hub is held weakly so the row's closure does not keep the controller alive; once the
      // hub is gone, a tap does nothing.
      if (auto self = hub.lock()) self->presentScreen<Screen>(Screen::kStoryboardIdentifier);
    });
  }
}

}  // namespace

void SettingUIViewController::viewDidLoad() {
  // The base setup runs before any of this screen's own steps.
  DetailUIViewController::viewDidLoad();
  setupTexts();
  fitButtonImages({btnBack});
  setupActions();
}

void SettingUIViewController::setupTexts() {
  // Labels and caption keys are paired by position, so both lists must keep the same order and
  // length.
  setCaptions({labelGuidance, labelIconIntro, labelIndexIntro, labelAppearance, labelTheme,
               labelAppIcon, labelTemperatureUnit, labelMessage, labelNotification},
              {"Guidance", "Icon Introduction", "Index Introduction", "Appearance", "Theme",
               "App Icon", "Temperature Unit", "Message", "Notification"});
  // The temperature-unit caption keeps the size and face its scene gives it, unless its text
  // is Chinese.
  setCaptionFonts({labelAppearance, labelTheme, labelAppIcon, labelGuidance, labelIconIntro,
                   labelIndexIntro, labelMessage, labelNotification});
  applyCaptionFonts({labelGuidance, labelIconIntro, labelIndexIntro, labelAppearance, labelTheme,
                     labelAppIcon, labelTemperatureUnit, labelMessage, labelNotification});
}

void SettingUIViewController::setupActions() {
  const std::weak_ptr<SettingUIViewController> weak =
      std::static_pointer_cast<SettingUIViewController>(shared_from_this());
  attachOpen<ThemeUIViewController>(viewTheme, weak);
  attachOpen<AppIconUIViewController>(viewAppIcon, weak);
  attachOpen<IconIntroUIViewController>(viewIconIntro, weak);
  attachOpen<IndexIntroUIViewController>(viewIndexIntro, weak);
}

}  // namespace corvane::app
