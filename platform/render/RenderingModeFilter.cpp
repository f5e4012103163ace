#include "platform/render/RenderingModeFilter.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace corvane::render {

namespace {

// The alpha that the darkest colour keeps, as a share of its own alpha.
constexpr double kDarkFloor = 0.45;
// Pixels at least this opaque get an outline; pixels below the other bound count as empty.
constexpr double kSolid = 0.5;
constexpr double kEmpty = 0.05;

std::uint32_t premultiplied(ui::Color c, double alpha) {
  const double a = std::clamp(c.a * alpha, 0.0, 1.0);
  auto channel = [a](double v) { return static_cast<std::uint32_t>(v * a * 255 + 0.5); };
  return static_cast<std::uint32_t>(a * 255 + 0.5) << 24 | channel(c.r) << 16 | channel(c.g) << 8 |
         channel(c.b);
}

}  // namespace

ui::Color monochromeOutlineColor() {
  return ui::Color::rgba8(0x0e, 0x12, 0x30, 140);
}

void applyMonochrome(cairo_surface_t* surface, ui::Color tint, int outlinePixels) {
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  if (!data || width <= 0 || height <= 0) return;
  auto pixel = [&](int x, int y) -> std::uint32_t& {
    return *reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride +
                                             static_cast<std::ptrdiff_t>(x) * 4);
  };

  std::vector<double> alpha(static_cast<std::size_t>(width) * height, 0.0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = pixel(x, y);
      const double a = (p >> 24) / 255.0;
      if (a <= 0) continue;
      // Channels are premultiplied: dividing by alpha gives the colour back.
      const double r = ((p >> 16) & 0xff) / 255.0 / a;
      const double g = ((p >> 8) & 0xff) / 255.0 / a;
      const double b = (p & 0xff) / 255.0 / a;
      const double brightness = std::clamp(0.2126 * r + 0.7152 * g + 0.0722 * b, 0.0, 1.0);
      alpha[static_cast<std::size_t>(y) * width + x] =
          a * (kDarkFloor + (1 - kDarkFloor) * brightness);
    }
  }
  auto alphaAt = [&](int x, int y) { return alpha[static_cast<std::size_t>(y) * width + x]; };
  // Which pixels lie within `outlinePixels` of a solid one: the solid mask grown along rows,
  // then along columns (a square reach, in two passes).
  std::vector<char> near(alpha.size(), 0), rows(alpha.size(), 0);
  for (int y = 0; y < height; ++y) {
    int lastSolid = -1 - outlinePixels;
    for (int x = 0; x < width + outlinePixels; ++x) {
      if (x < width && alphaAt(x, y) >= kSolid) lastSolid = x;
      const int target = x - outlinePixels;
      // Solid within reach on the left (including lastSolid at or after target - reach).
      if (target >= 0 && lastSolid >= target - outlinePixels) {
        rows[static_cast<std::size_t>(y) * width + target] = 1;
      }
    }
  }
  for (int x = 0; x < width; ++x) {
    int last = -1 - outlinePixels;
    for (int y = 0; y < height + outlinePixels; ++y) {
      if (y < height && rows[static_cast<std::size_t>(y) * width + x]) last = y;
      const int target = y - outlinePixels;
      if (target >= 0 && last >= target - outlinePixels) {
        near[static_cast<std::size_t>(target) * width + x] = 1;
      }
    }
  }
  auto nearSolid = [&](int x, int y) { return near[static_cast<std::size_t>(y) * width + x] != 0; };
  const std::uint32_t outline = premultiplied(monochromeOutlineColor(), 1.0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double a = alphaAt(x, y);
      if (a >= kEmpty) {
        pixel(x, y) = premultiplied(tint, a);
      } else if (outlinePixels > 0 && nearSolid(x, y)) {
        pixel(x, y) = outline;
      } else {
        pixel(x, y) = 0;
      }
    }
  }
  cairo_surface_mark_dirty(surface);
}

}  // namespace corvane::render
