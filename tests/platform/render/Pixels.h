#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/ui/Color.h"

namespace corvane::render {

// A colour as the 0xRRGGBBAA pixel a surface reads back.
inline std::uint32_t rgba8(ui::Color c) {
  auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(v * 255)); };
  return channel(c.r) << 24 | channel(c.g) << 16 | channel(c.b) << 8 | channel(c.a);
}

// Channels within `tolerance` of each other (straight alpha read back from premultiplied
// pixels, rounding in blending, gradient steps).
inline bool near(std::uint32_t a, std::uint32_t b, int tolerance = 2) {
  for (int shift = 0; shift < 32; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
        tolerance)
      return false;
  }
  return true;
}

}  // namespace corvane::render
