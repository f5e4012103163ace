#pragma once

#include <memory>
#include <string_view>

#include "Corvane/screens/DetailUIViewController.h"
#include "platform/ui/Label.h"

namespace corvane::app {

// The index explanation of the settings hub: the air-quality index and the five pollutants,
// their short names on the left (the scene's texts) and their localised names on the right.
// Main thread.
class IndexIntroUIViewController : public DetailUIViewController {
 public:
  static constexpr std::string_view kStoryboardIdentifier = "IndexIntroUIViewController";

  std::weak_ptr<ui::Label> labelIndexIntro;
  // Left: the scene's own texts ("AQI", "PM2.5", ...).
  std::weak_ptr<ui::Label> labelInfo10, labelInfo20, labelInfo30, labelInfo40, labelInfo50,
      labelInfo60;
  // Right: filled by the page.
  std::weak_ptr<ui::Label> labelInfo11, labelInfo21, labelInfo31, labelInfo41, labelInfo51,
      labelInfo61;

  void viewDidLoad() override;
  void setupTexts();
  void setupFonts();
};

}  // namespace corvane::app
