/*
 * Turns the points of a chart line into cubic Bézier pieces. splineSegments walks each pair of
 * neighbouring points and takes the point on either side of the pair, repeating the end point at
 * the path's two ends. It hands these four points to the builder for the chosen kind. Linear
 * pieces put their controls at one and two thirds of the straight chord, so every kind yields the
 * same segment type.
 */
#include "platform/widgets/ChartSpline.h"

#include <cmath>

namespace corvane::widgets {

namespace {

constexpr double kEpsilon = 1e-12;

ui::Point lerp(ui::Point a, ui::Point b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

double distance(ui::Point a, ui::Point b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

// The piece from p1 to p2 with neighbours p0 and p3, for the Catmull-Rom spline of `alpha`:
// the Bézier form of the spline with knots spaced by distance^alpha.
BezierSegment catmullRomPiece(ui::Point p0, ui::Point p1, ui::Point p2, ui::Point p3,
                              double alpha) {
  // Knot spacings are the distances raised to alpha: alpha 0 spaces the knots evenly, and larger
  // alphas let long chords weigh more.
  const double l01a = std::pow(distance(p0, p1), alpha);
  const double l12a = std::pow(distance(p1, p2), alpha);
  const double l23a = std::pow(distance(p2, p3), alpha);
  const double l01_2a = l01a * l01a, l12_2a = l12a * l12a, l23_2a = l23a * l23a;
  ui::Point c1 = p1;
  ui::Point c2 = p2;
  // When p0 lies on p1, as at the path's start, the spacing is 0 and n would be 0, so the control
  // stays on p1; the same holds for p3 and p2 below.
  if (l01a > kEpsilon) {
    const double a = 2 * l01_2a + 3 * l01a * l12a + l12_2a;
    const double n = 3 * l01a * (l01a + l12a);
    c1 = {(p1.x * a - p0.x * l12_2a + p2.x * l01_2a) / n,
          (p1.y * a - p0.y * l12_2a + p2.y * l01_2a) / n};
  }
  if (l23a > kEpsilon) {
    const double b = 2 * l23_2a + 3 * l23a * l12a + l12_2a;
    const double m = 3 * l23a * (l23a + l12a);
    c2 = {(p2.x * b + p1.x * l23_2a - p3.x * l12_2a) / m,
          (p2.y * b + p1.y * l23_2a - p3.y * l12_2a) / m};
  }
  return {c1, c2, p2};
}

BezierSegment cardinalPiece(ui::Point p0, ui::Point p1, ui::Point p2, ui::Point p3,
                            double tension) {
  // Tension 0 gives k = 1/6, the uniform Catmull-Rom tangent; tension 1 gives k = 0, putting the
  // controls on p1 and p2. Example: p0 = (0, 0), p2 = (2, 0) and tension 0 move c1 right of p1 by
  // 1/3.
  const double k = (1 - tension) / 6;
  return {{p1.x + k * (p2.x - p0.x), p1.y + k * (p2.y - p0.y)},
          {p2.x - k * (p3.x - p1.x), p2.y - k * (p3.y - p1.y)},
          p2};
}

}  // namespace

std::vector<BezierSegment> splineSegments(const std::vector<ui::Point>& points,
                                          InterpolationMethod method) {
  std::vector<BezierSegment> segments;
  if (points.size() < 2) return segments;
  segments.reserve(points.size() - 1);
  // A non-finite parameter counts as 0: evenly spaced knots for Catmull-Rom, tension 0 for
  // cardinal.
  const double parameter = std::isfinite(method.parameter) ? method.parameter : 0.0;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const ui::Point p1 = points[i];
    const ui::Point p2 = points[i + 1];
    // A missing neighbour is the end point itself, which leaves that end's control on the point.
    const ui::Point p0 = i > 0 ? points[i - 1] : p1;
    const ui::Point p3 = i + 2 < points.size() ? points[i + 2] : p2;
    switch (method.kind) {
      case InterpolationKind::linear:
        segments.push_back({lerp(p1, p2, 1.0 / 3), lerp(p1, p2, 2.0 / 3), p2});
        break;
      case InterpolationKind::catmullRom:
        segments.push_back(catmullRomPiece(p0, p1, p2, p3, parameter));
        break;
      case InterpolationKind::cardinal:
        segments.push_back(cardinalPiece(p0, p1, p2, p3, parameter));
        break;
    }
  }
  return segments;
}

}  // namespace corvane::widgets
