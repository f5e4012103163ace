#pragma once

#include "platform/ui/Color.h"

typedef struct _cairo_surface cairo_surface_t;

namespace corvane::render {

// The lock screen's monochrome look, as a pass over pixels already drawn: every pixel takes
// `tint`, its alpha following its brightness (dark colours fade, but never below a floor, so
// nothing vanishes), and what is left opaque gets an outline of `outlinePixels` dark pixels,
// so white pixel text stays legible on any wallpaper.
//
// `surface` is a cairo ARGB32 image surface; it is changed in place.
void applyMonochrome(cairo_surface_t* surface, ui::Color tint, int outlinePixels);

// The colour of the outline applyMonochrome draws (the night sky, half opaque).
ui::Color monochromeOutlineColor();

}  // namespace corvane::render
