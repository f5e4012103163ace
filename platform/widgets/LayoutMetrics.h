#pragma once

#include <cmath>
#include <numbers>

namespace corvane::widgets {

// The widget layer's own measures, in points. Every "default" of the view values means one of
// these; nothing else in the layer spells out a padding, a spacing or a symbol size.

// padding() without a length.
inline constexpr double kDefaultPadding = 16;
// Between two neighbours of a stack that gives no spacing. A spacer adds none beside it: its
// own length is the gap.
inline constexpr double kDefaultSpacing = 6;
// Spacer() without a minimum length.
inline constexpr double kDefaultSpacerMinLength = 8;
// System symbols are pixel art on a grid of this many pixels a side; a symbol is drawn at the
// largest whole multiple of it that its font's size reaches (at least one).
inline constexpr double kSymbolGrid = 16;
// The side, in points, a picture of `pixels` pixels a side is drawn at when it is asked to be
// `asked` points: the whole multiple of its pixels that comes nearest (the smaller of two as
// near), at least one point a pixel, so that its pixels are whole points as the glyph pixels of
// the text beside it are, at every scale. A frame of that side holds the picture as drawn.
inline double pictureSide(double asked, double pixels = kSymbolGrid) {
  if (!(pixels > 0) || !(asked > 0)) return pixels;
  const double multiple = std::ceil(asked / pixels - 0.5 - 1e-9);
  return (multiple < 1 ? 1 : multiple) * pixels;
}

// The size a colour or a shape takes when it is offered no size at all.
inline constexpr double kShapeIdealSide = 10;
// Between the icon and the title of a label.
inline constexpr double kLabelSpacing = 4;

// The accessory circular gauge: its side when offered no size, and its ring's thickness as a
// share of its side.
inline constexpr double kCircularGaugeIdealSide = 72;
inline constexpr double kCircularGaugeRingShare = 0.09;
// The ring runs clockwise from this angle (radians, 0 pointing right, y down) through three
// quarters of a turn, leaving its opening at the bottom; the marker on it is a dot this much
// wider than the ring on every side.
inline constexpr double kCircularGaugeRingStart = 0.75 * std::numbers::pi;
inline constexpr double kCircularGaugeRingSweep = 1.5 * std::numbers::pi;
inline constexpr double kCircularGaugeMarkerOverhang = 1.5;
// The sky left between the marker resting on an end of the ring and that end's label, so the
// dot reads as the ring's and not as a last digit of the number.
inline constexpr double kCircularGaugeEndLabelGap = 3;
// The linear gauge's bar.
inline constexpr double kLinearGaugeBarHeight = 4;

}  // namespace corvane::widgets
