#pragma once

#include <algorithm>
#include <cmath>

#include "platform/ui/Geometry.h"

namespace corvane::ui {

// How a scene drawn for one screen is laid out on the screen it is shown on. A value type.
//
// Scenes are drawn for the phone (390 x 844 points). On another screen (the pad's 1024 x 1366)
// the rule is:
//   - every frame stretches by the ratio of the widths across and of the heights down, each of
//     x, y, width and height rounded to a whole point;
//   - a pixel icon (a 16-pixel picture) keeps a whole multiple of 16 points on each side: the
//     largest multiple not beyond its stretched square (by the smaller ratio, rounded), at
//     least 16, centred where the stretched square would be;
//   - a font grows by the ratio of the heights, rounded to a whole point;
//   - on a pad a view may say how it differs: moved down in phone points before stretching
//     (the pad's larger numbers push what follows them down), or given a height of its own,
//     in pad points, about the stretched frame's middle.
// On the screen the scene was drawn for, every rule leaves the phone values as they are.
class SceneMetrics {
 public:
  // Pixel icons are drawn on a grid of this many pixels a side.
  static constexpr double kIconPixels = 16;

  SceneMetrics(Size design, Size screen, bool pad)
      : screen_(screen),
        sx_(screen.width / design.width),
        sy_(screen.height / design.height),
        pad_(pad) {}

  Size screen() const { return screen_; }
  bool isPad() const { return pad_; }

  // A frame of the design, stretched to the screen.
  Rect frame(Rect design) const {
    return Rect::make(std::round(design.x() * sx_), std::round(design.y() * sy_),
                      std::round(design.width() * sx_), std::round(design.height() * sy_));
  }
  // The square of a pixel icon `side` points wide in the design, with its top-left corner at
  // `origin`.
  Rect iconFrame(Point origin, double side) const {
    const Rect box = frame(Rect::make(origin.x, origin.y, side, side));
    const double grid = iconGrid(side / kIconPixels);
    return Rect::make(std::round(box.midX() - grid / 2), std::round(box.midY() - grid / 2), grid,
                      grid);
  }
  // The side of a pixel icon drawn `times` its pixel size in the design: a whole multiple of
  // the pixel grid.
  double iconGrid(double times) const {
    return std::max(1.0, std::round(times * std::min(sx_, sy_))) * kIconPixels;
  }
  double fontSize(double design) const { return std::round(design * sy_); }

 private:
  Size screen_;
  double sx_;
  double sy_;
  bool pad_;
};

}  // namespace corvane::ui
