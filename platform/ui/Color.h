#pragma once

#include <algorithm>

namespace corvane::ui {

// An sRGB colour with straight (not premultiplied) alpha; every component is 0...1. A value
// type; the layer and renderer read it as is.
struct Color {
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 1;

  static Color rgba(double red, double green, double blue, double alpha = 1.0) {
    return {std::clamp(red, 0.0, 1.0), std::clamp(green, 0.0, 1.0), std::clamp(blue, 0.0, 1.0),
            std::clamp(alpha, 0.0, 1.0)};
  }
  // 8-bit channels (0...255), as image pixels carry them.
  static Color rgba8(int red, int green, int blue, int alpha = 255) {
    return rgba(red / 255.0, green / 255.0, blue / 255.0, alpha / 255.0);
  }
  static Color white(double white, double alpha = 1.0) { return rgba(white, white, white, alpha); }

  // The standard named colours.
  static Color black() { return {0, 0, 0, 1}; }
  static Color white() { return {1, 1, 1, 1}; }
  static Color clear() { return {0, 0, 0, 0}; }
  static Color gray() { return {0.5, 0.5, 0.5, 1}; }
  static Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
  static Color darkGray() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
  static Color red() { return {1, 0, 0, 1}; }
  static Color green() { return {0, 1, 0, 1}; }
  static Color blue() { return {0, 0, 1, 1}; }
  static Color yellow() { return {1, 1, 0, 1}; }
  static Color orange() { return {1, 0.5, 0, 1}; }
  static Color purple() { return {0.5, 0, 0.5, 1}; }
  static Color cyan() { return {0, 1, 1, 1}; }
  static Color magenta() { return {1, 0, 1, 1}; }
  static Color brown() { return {0.6, 0.4, 0.2, 1}; }

  Color withAlpha(double alpha) const { return {r, g, b, std::clamp(alpha, 0.0, 1.0)}; }
  double alphaComponent() const { return a; }
  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace corvane::ui
