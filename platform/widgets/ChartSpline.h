#pragma once

#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/widgets/ChartContent.h"

namespace corvane::widgets {

// One cubic Bézier piece of a path: from the end of the previous piece (or the path's start)
// through the control points to `end`.
struct BezierSegment {
  ui::Point control1;
  ui::Point control2;
  ui::Point end;
};

// The pieces of a curve through `points`, in their order, starting at points[0]: one piece
// per pair of neighbours, each ending exactly on the next point, so the curve passes through
// every point. Linear interpolation gives straight pieces; the Catmull-Rom spline weighs each
// neighbour by its distance to the power alpha (alpha 0.5: the centripetal spline, which
// never loops or cusps within a piece); the cardinal spline uses tangents scaled by
// (1 - tension). At the two ends the missing neighbour is the end point itself. Pure.
std::vector<BezierSegment> splineSegments(const std::vector<ui::Point>& points,
                                          InterpolationMethod method);

}  // namespace corvane::widgets
