#pragma once

#include <cmath>

namespace corvane::ui {

// Plain geometry in points. The y axis points down, as on the phone: (0, 0) is the top-left
// corner of a view's bounds.
struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

struct Rect {
  Point origin;
  Size size;

  static constexpr Rect make(double x, double y, double w, double h) { return {{x, y}, {w, h}}; }
  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  double minX() const { return origin.x; }
  double minY() const { return origin.y; }
  double maxX() const { return origin.x + size.width; }
  double maxY() const { return origin.y + size.height; }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
  // Half-open: the right and bottom edges are outside.
  bool contains(Point p) const {
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
  }
  bool intersects(const Rect& o) const {
    return !isEmpty() && !o.isEmpty() && minX() < o.maxX() && o.minX() < maxX() &&
           minY() < o.maxY() && o.minY() < maxY();
  }
  Rect inset(const EdgeInsets& e) const {
    return make(x() + e.left, y() + e.top, width() - e.left - e.right, height() - e.top - e.bottom);
  }
  Rect offsetBy(double dx, double dy) const { return make(x() + dx, y() + dy, width(), height()); }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A 2-D affine transform [a b; c d] + (tx, ty), applied to row vectors as the phone does.
// Views use it for scale and rotation about their centre.
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static constexpr AffineTransform identity() { return {}; }
  static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform rotation(double radians) {
    return {std::cos(radians), std::sin(radians), -std::sin(radians), std::cos(radians), 0, 0};
  }
  static AffineTransform translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }

  // This transform followed by `t`.
  AffineTransform concatenating(const AffineTransform& t) const {
    return {a * t.a + b * t.c, a * t.b + b * t.d,          c * t.a + d * t.c,
            c * t.b + d * t.d, tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
  }
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  bool isIdentity() const { return *this == identity(); }
  double scaleX() const { return std::hypot(a, b); }
  double scaleY() const { return std::hypot(c, d); }
  double rotationAngle() const { return std::atan2(b, a); }
  friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace corvane::ui
