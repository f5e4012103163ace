/*
 * Implements the widget-test helpers. One lays a view out in a fixed box at the origin using the
 * renderer's text measurer. One scans a rendered surface for the bounding box of its visible
 * pixels. One tests whether one rectangle lies inside another, with slack.
 */
#include "tests/platform/widgets/WidgetTestSupport.h"

#include <algorithm>
#include <cmath>

#include "platform/render/WidgetRenderer.h"

namespace corvane::widgets::testsupport {

Inspector layOut(const View& view, ui::Size size, const Environment& environment) {
  return Inspector(view, environment, render::WidgetRenderer::textMeasurer(),
                   ui::Rect::make(0, 0, size.width, size.height));
}

std::optional<ui::Rect> inkBounds(const render::Surface& surface, double scale,
                                  std::optional<ui::Rect> area) {
  // Bounds default to the whole surface; an area given in points is scaled to pixels, rounded
  // outward and clamped to the surface.
  int x0 = 0, y0 = 0, x1 = surface.width(), y1 = surface.height();
  if (area) {
    x0 = std::max(0, static_cast<int>(std::floor(area->minX() * scale)));
    y0 = std::max(0, static_cast<int>(std::floor(area->minY() * scale)));
    x1 = std::min(x1, static_cast<int>(std::ceil(area->maxX() * scale)));
    y1 = std::min(y1, static_cast<int>(std::ceil(area->maxY() * scale)));
  }
  // Minima start at the far edge and maxima at -1, so a maxX still below zero after the scan means
  // no visible pixel was found.
  int minX = x1, minY = y1, maxX = -1, maxY = -1;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      // Only the low byte of the RGBA value, its alpha, is tested; a zero there means a fully
      // transparent pixel and is skipped.
      if ((surface.pixelRgba8(x, y) & 0xFF) == 0) continue;
      minX = std::min(minX, x);
      minY = std::min(minY, y);
      maxX = std::max(maxX, x);
      maxY = std::max(maxY, y);
    }
  }
  if (maxX < 0) return std::nullopt;
  // Maxima are inclusive, hence the +1: pixels 30 to 59 at scale 3 give x 10 and a width of 10
  // points.
  return ui::Rect::make(minX / scale, minY / scale, (maxX + 1 - minX) / scale,
                        (maxY + 1 - minY) / scale);
}

bool within(ui::Rect inner, ui::Rect outer, double slack) {
  return inner.minX() >= outer.minX() - slack && inner.minY() >= outer.minY() - slack &&
         inner.maxX() <= outer.maxX() + slack && inner.maxY() <= outer.maxY() + slack;
}

}  // namespace corvane::widgets::testsupport
