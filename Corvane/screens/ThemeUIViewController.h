#pragma once

#include <memory>
#include <string_view>

#include "Corvane/screens/DetailUIViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace corvane::app {

// The theme page of the settings hub: the three themes as its scene shows them, with the
// scene's own captions. Nothing on it reacts to a tap but the back button. Main thread.
class ThemeUIViewController : public DetailUIViewController {
 public:
  static constexpr std::string_view kStoryboardIdentifier = "ThemeUIViewController";

  std::weak_ptr<ui::Label> labelTheme;
  std::weak_ptr<ui::View> viewTheme1;
  std::weak_ptr<ui::Label> labelTheme1;
  std::weak_ptr<ui::View> viewTheme2;
  std::weak_ptr<ui::Label> labelTheme2;
  std::weak_ptr<ui::View> viewTheme3;
  std::weak_ptr<ui::Label> labelTheme3;

  void viewDidLoad() override;
  void setupFonts();
};

}  // namespace corvane::app
