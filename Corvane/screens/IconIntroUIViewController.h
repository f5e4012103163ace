#pragma once

#include <memory>
#include <string_view>

#include "Corvane/screens/DetailUIViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/SceneConnections.h"

namespace corvane::app {

// The views of its scene that the screen keeps, each named once (CORVANE_SCENE_OUTLETS).
#define CORVANE_ICON_INTRO_OUTLETS(X) \
  X(ui::Label, labelIconIntro)        \
  X(ui::Label, labelInfo1)            \
  X(ui::Label, labelInfo2)            \
  X(ui::Label, labelInfo3)            \
  X(ui::Label, labelInfo4)            \
  X(ui::Label, labelInfo5)            \
  X(ui::Label, labelInfo6)            \
  X(ui::Label, labelInfo7)            \
  X(ui::Label, labelInfo8)            \
  X(ui::Label, labelInfo9)

// The icon explanation of the settings hub: what the main screen's small icons stand for,
// nine localised captions under a title. Main thread.
class IconIntroUIViewController : public DetailUIViewController {
 public:
  static constexpr std::string_view kStoryboardIdentifier = "IconIntroUIViewController";

  CORVANE_SCENE_OUTLETS(CORVANE_ICON_INTRO_OUTLETS)

  void viewDidLoad() override;
  void setupTexts();
  void setupFonts();
};

}  // namespace corvane::app
