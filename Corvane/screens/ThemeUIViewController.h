#pragma once

#include <memory>
#include <string_view>

#include "Corvane/screens/DetailUIViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/SceneConnections.h"
#include "platform/ui/View.h"

namespace corvane::app {

// The views of its scene that the screen keeps, each named once (CORVANE_SCENE_OUTLETS).
#define CORVANE_THEME_OUTLETS(X) \
  X(ui::Label, labelTheme)       \
  X(ui::View, viewTheme1)        \
  X(ui::Label, labelTheme1)      \
  X(ui::View, viewTheme2)        \
  X(ui::Label, labelTheme2)      \
  X(ui::View, viewTheme3)        \
  X(ui::Label, labelTheme3)

// The theme page of the settings hub: the three themes as its scene shows them, with the
// scene's captions in the language in use. Nothing on it reacts to a tap but the back button. Main
// thread.
class ThemeUIViewController : public DetailUIViewController {
 public:
  static constexpr std::string_view kStoryboardIdentifier = "ThemeUIViewController";

  CORVANE_SCENE_OUTLETS(CORVANE_THEME_OUTLETS)

  void viewDidLoad() override;
  void setupFonts();
};

}  // namespace corvane::app
