#pragma once

#include <memory>
#include <string_view>

#include "Corvane/screens/DetailUIViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/SceneConnections.h"

namespace corvane::app {

// The views of its scene that the screen keeps, each named once (CORVANE_SCENE_OUTLETS).
#define CORVANE_INDEX_INTRO_OUTLETS(X)                     \
  X(ui::Label, labelIndexIntro)                            \
  /* Left: the scene's own texts ("AQI", "PM2.5", ...). */ \
  X(ui::Label, labelInfo10)                                \
  X(ui::Label, labelInfo20)                                \
  X(ui::Label, labelInfo30)                                \
  X(ui::Label, labelInfo40)                                \
  X(ui::Label, labelInfo50)                                \
  X(ui::Label, labelInfo60)                                \
  /* Right: filled by the page. */                         \
  X(ui::Label, labelInfo11)                                \
  X(ui::Label, labelInfo21)                                \
  X(ui::Label, labelInfo31)                                \
  X(ui::Label, labelInfo41)                                \
  X(ui::Label, labelInfo51)                                \
  X(ui::Label, labelInfo61)

// The index explanation of the settings hub: the air-quality index and the five pollutants,
// their short names on the left (the scene's texts) and their localised names on the right.
// Main thread.
class IndexIntroUIViewController : public DetailUIViewController {
 public:
  static constexpr std::string_view kStoryboardIdentifier = "IndexIntroUIViewController";

  CORVANE_SCENE_OUTLETS(CORVANE_INDEX_INTRO_OUTLETS)

  void viewDidLoad() override;
  void setupTexts();
  void setupFonts();
};

}  // namespace corvane::app
