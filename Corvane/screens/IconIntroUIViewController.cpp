/*
 * Fills the icon explanation once, at load: fonts are set first, then ten captions are written by
 * position and given the Chinese-aware font through applyCaptionFonts.
 */
#include "Corvane/screens/IconIntroUIViewController.h"

namespace corvane::app {

void IconIntroUIViewController::viewDidLoad() {
  DetailUIViewController::viewDidLoad();
  setupTexts();
}

void IconIntroUIViewController::setupTexts() {
  setupFonts();
  fitButtonImages({btnBack});
  // Ten labels and ten keys, paired in order.
  setCaptions({labelIconIntro, labelInfo1, labelInfo2, labelInfo3, labelInfo4, labelInfo5,
               labelInfo6, labelInfo7, labelInfo8, labelInfo9},
              {"Icon Introduction", "Relative Humidity",
               "Rain Chance + Probability of Precipitation (mm or in)", "Wind Speed (km/h or mph)",
               "Temperature", "Celsius (°C) / Fahrenheit (°F)", "Location", "Feels Like",
               "Sunrise / Sunset", "Moonrise / Moonset"});
  // This has to follow setCaptions, since it sets each label's font by the text it now holds.
  applyCaptionFonts({labelIconIntro, labelInfo1, labelInfo2, labelInfo3, labelInfo4, labelInfo5,
                     labelInfo6, labelInfo7, labelInfo8, labelInfo9});
}

void IconIntroUIViewController::setupFonts() {
  setCaptionFonts({labelIconIntro, labelInfo1, labelInfo2, labelInfo3, labelInfo4, labelInfo5,
                   labelInfo6, labelInfo7, labelInfo8, labelInfo9});
}

}  // namespace corvane::app
