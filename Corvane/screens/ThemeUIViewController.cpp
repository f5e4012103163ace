#include "Corvane/screens/ThemeUIViewController.h"

namespace corvane::app {

void ThemeUIViewController::viewDidLoad() {
  DetailUIViewController::viewDidLoad();
  setupFonts();
  fitButtonImages({btnBack});
}

void ThemeUIViewController::setupFonts() {
  setCaptionFonts({labelTheme, labelTheme1, labelTheme2, labelTheme3});
}

}  // namespace corvane::app
