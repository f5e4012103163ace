#pragma once

#include <memory>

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

}  // namespace corvane::home
