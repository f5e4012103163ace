#pragma once

#include <initializer_list>
#include <memory>
#include <string_view>

#include "Corvane/shell/BaseUIViewController.h"
#include "Corvane/shell/HeaderUIView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SceneConnections.h"

namespace corvane::app {

// The views of its scene that the screen keeps, each named once (CORVANE_SCENE_OUTLETS).
#define CORVANE_DETAIL_OUTLETS(X) \
  X(HeaderUIView, headerView)     \
  X(ui::Button, btnBack)

// The base of the screens that open on top of the main screen, the About screen and the
// settings hub: the status header, driven from each appearance to the next disappearance (its
// 10-second timer runs only while the screen is on), the back button that closes the screen,
// and the font rules these screens share. Outlets are weak; an absent header is left alone.
// Main thread.
class DetailUIViewController : public BaseUIViewController {
 public:
  CORVANE_SCENE_OUTLETS(CORVANE_DETAIL_OUTLETS)

  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // A medium impact haptic, then the screen dismisses itself, animated.
  void actionBack();

  using Labels = std::initializer_list<std::weak_ptr<ui::Label>>;

  // Each label gets the localised caption of the key at its position (GlobalConfig's
  // localisation); labels beyond the keys keep their text.
  static void setCaptions(Labels labels, std::initializer_list<std::string_view> keys);

  // Whether the device is a pad.
  static bool isPad();
  // On a pad the labels get the system font at `padPointSize`; then, on every device, the
  // pixel font at their current size.
  static void setCaptionFonts(Labels labels, double padPointSize = 22);
  // Each label with its current text through PublicFunction::applyLabelFont: Chinese text in
  // the Chinese pixel font at `padPointSize` on a pad and `phonePointSize` elsewhere.
  static void applyCaptionFonts(Labels labels, double padPointSize = 22,
                                double phonePointSize = 18);
  // The picture of each button scales to fit its bounds.
  static void fitButtonImages(std::initializer_list<std::weak_ptr<ui::Button>> buttons);
};

}  // namespace corvane::app
