#pragma once

#include <memory>

#include "platform/ui/View.h"

namespace corvane::home {

// The backdrop of every page of the host: a 390 × 844 point screen in the night sky's dark
// blue with the pixel-art wallpaper over it and the battery at the right of the status bar.
// Main thread.
std::shared_ptr<ui::View> makeNightSkyScreen();

}  // namespace corvane::home
