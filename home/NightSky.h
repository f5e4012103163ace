#pragma once

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace corvane::home {

// The backdrop of every page of the host: a 390 × 844 point screen in the night sky's dark
// blue with the pixel-art wallpaper over it and the battery at the right of the status bar.
// Main thread.
std::shared_ptr<ui::View> makeNightSkyScreen();

// The wallpaper's sky under `frame` (points of that screen) with its stars and moon painted
// out, rounded by `cornerRadius`: laid under a widget whose halos and backdrop are translucent,
// so that no star shows through its texts or inside its rings. Main thread.
std::shared_ptr<ui::View> makeClearSkyPatch(ui::Rect frame, double cornerRadius);

// Such a patch under the text of `label`, so that no star lies on its glyphs (a star beside an
// "n" made it read as another letter): as tall as the label, as wide as its text and a few
// points more, where its alignment puts the text. Its frame is in the points of the label's
// superview, whose origin lies at `superviewOnScreen` on the screen. Made for the text the
// label shows now: make it again when the text changes.
std::shared_ptr<ui::View> makeClearSkyUnder(const ui::Label& label, ui::Point superviewOnScreen);

// For a label laid straight on the screen's backdrop: takes `patch` (the last one this made for
// it, or nullptr) away and lays a new clear sky under the label's text now. Returns the new one.
std::shared_ptr<ui::View> keepStarsOff(ui::Label& label, const std::shared_ptr<ui::View>& patch);

}  // namespace corvane::home
