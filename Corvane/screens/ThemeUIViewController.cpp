#include "Corvane/screens/ThemeUIViewController.h"

#include <string>

#include "Corvane/foundation/PublicFunction.h"

namespace corvane::app {

void ThemeUIViewController::viewDidLoad() {
  DetailUIViewController::viewDidLoad();
  setupFonts();
  fitButtonImages({btnBack});
}

void ThemeUIViewController::setupFonts() {
  setCaptionFonts({labelTheme, labelTheme1, labelTheme2, labelTheme3});
  // The theme names come from the localisation tables: a Chinese one takes the Chinese pixel
  // face, at the size the scene (or the pad) gives the name.
  for (const auto& weak : {labelTheme1, labelTheme2, labelTheme3}) {
    if (auto label = weak.lock()) {
      PublicFunction::applyLabelFont(*label, label->text().value_or(std::string()),
                                     label->font().pointSize());
    }
  }
}

}  // namespace corvane::app
