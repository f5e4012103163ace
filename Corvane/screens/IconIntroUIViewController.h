#pragma once

#include <memory>
#include <string_view>

#include "Corvane/screens/DetailUIViewController.h"
#include "platform/ui/Label.h"

namespace corvane::app {

// The icon explanation of the settings hub: what the main screen's small icons stand for,
// nine localised captions under a title. Main thread.
class IconIntroUIViewController : public DetailUIViewController {
 public:
  static constexpr std::string_view kStoryboardIdentifier = "IconIntroUIViewController";

  std::weak_ptr<ui::Label> labelIconIntro;
  std::weak_ptr<ui::Label> labelInfo1, labelInfo2, labelInfo3, labelInfo4, labelInfo5, labelInfo6,
      labelInfo7, labelInfo8, labelInfo9;

  void viewDidLoad() override;
  void setupTexts();
  void setupFonts();
};

}  // namespace corvane::app
