/*
 * Fills the index explanation at load: all thirteen labels get fonts, but only the title and the
 * six right-hand labels receive localised captions and the text-based font.
 */
#include "Corvane/screens/IndexIntroUIViewController.h"

namespace corvane::app {

void IndexIntroUIViewController::viewDidLoad() {
  DetailUIViewController::viewDidLoad();
  setupTexts();
}

void IndexIntroUIViewController::setupTexts() {
  setupFonts();
  fitButtonImages({btnBack});
  // The left-hand labels keep the short names of the scene.
  setCaptions({labelIndexIntro, labelInfo11, labelInfo21, labelInfo31, labelInfo41, labelInfo51,
               labelInfo61},
              {"Index Introduction", "Air Quality Index", "Particulate Matter", "Nitrogen Dioxide",
               "Sulfur Dioxide", "Trioxygen", "Carbon Monoxide"});
  // Runs after setCaptions because it reads each label's new text.
  applyCaptionFonts({labelIndexIntro, labelInfo11, labelInfo21, labelInfo31, labelInfo41,
                     labelInfo51, labelInfo61});
}

void IndexIntroUIViewController::setupFonts() {
  // The left-hand labels are included here, so they get the font rules while keeping their scene
  // text.
  setCaptionFonts({labelIndexIntro, labelInfo10, labelInfo20, labelInfo30, labelInfo40, labelInfo50,
                   labelInfo60, labelInfo11, labelInfo21, labelInfo31, labelInfo41, labelInfo51,
                   labelInfo61});
}

}  // namespace corvane::app
