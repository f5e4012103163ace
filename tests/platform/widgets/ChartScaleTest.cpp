// The chart's pure parts: domains, axis values, the calendar strides, splines and the proxy.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/widgets/ChartProxy.h"
#include "platform/widgets/ChartScale.h"
#include "platform/widgets/ChartSpline.h"
#include "tests/support/TestValues.h"

namespace corvane::widgets {
namespace {

using corvane::testing::k20220901T1500Z;
using corvane::testing::kHour;
using corvane::testing::kInf;
using corvane::testing::kNaN;

TEST(ChartScale, closedDomainsAreOrderedFiniteAndWide) {
  struct Case {
    double a;
    double b;
    ChartDomain expected;
  };
  // closed orders its ends and widens a zero-width domain by 1 each way, so 5, 5 becomes 4, 6. A
  // non-finite end is dropped and the finite one is widened the same way; with neither end finite
  // the result is -1 to 1.
  const Case cases[] = {
      {10, 33, {10, 33}}, {33, 10, {10, 33}},     {5, 5, {4, 6}},       {kNaN, 3, {2, 4}},
      {3, kInf, {2, 4}},  {kInf, -kInf, {-1, 1}}, {-2, 102, {-2, 102}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " " << c.b);
    EXPECT_EQ(ChartDomain::closed(c.a, c.b), c.expected);
  }
  // dataDomain skips NaN samples and pads a single value by its second argument, here an hour each
  // way; with no finite value there is no domain.
  EXPECT_EQ(dataDomain({3, kNaN, -1, 7}, 1), (ChartDomain{-1, 7}));
  EXPECT_EQ(dataDomain({k20220901T1500Z}, kHour),
            (ChartDomain{k20220901T1500Z - kHour, k20220901T1500Z + kHour}));
  EXPECT_FALSE(dataDomain({kNaN}, 1).has_value());
}

TEST(ChartScale, niceValuesAreRoundAndInsideTheDomain) {
  struct Case {
    ChartDomain domain;
    std::vector<double> expected;
  };
  // Values are multiples of a round step that lie inside the domain, for example 5 for 10..33 and
  // 20 for -5..105; the ends are not widened to reach a step.
  const Case cases[] = {
      {{10, 33}, {10, 15, 20, 25, 30}}, {{17, 33}, {20, 25, 30}},
      {{66, 89}, {70, 75, 80, 85}},     {{-5, 105}, {0, 20, 40, 60, 80, 100}},
      {{-2.5, 2.5}, {-2, -1, 0, 1, 2}}, {{0, 0.3}, {0, 0.1, 0.2, 0.3}},
      {{-7, -3}, {-7, -6, -5, -4, -3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.domain.lower << "..." << c.domain.upper);
    const std::vector<double> values = niceAxisValues(c.domain);
    EXPECT_EQ(values, c.expected);
    // A zero must come out as positive zero, which EXPECT_EQ on doubles cannot catch, since -0 ==
    // 0.
    for (double v : values) EXPECT_FALSE(std::signbit(v) && v == 0);
  }
}

TEST(ChartScale, calendarStridesFallOnLocalHoursAndDays) {
  const foundation::Calendar shanghai("en_US", "Asia/Shanghai");
  // 24 hours from 23:00 local.
  const ChartDomain hours{k20220901T1500Z, k20220901T1500Z + 23 * kHour};
  // The domain spans 23 hours and both ends fall on whole hours, so a stride of 1 gives 24 values
  // and a stride of 6 gives 4.
  const auto everyHour = calendarStrideValues(hours, foundation::CalendarUnit::hour, 1, shanghai);
  ASSERT_EQ(everyHour.size(), 24u);
  EXPECT_EQ(everyHour.front(), k20220901T1500Z);
  EXPECT_EQ(everyHour.back(), k20220901T1500Z + 23 * kHour);
  EXPECT_EQ(calendarStrideValues(hours, foundation::CalendarUnit::hour, 6, shanghai).size(), 4u);
  // Days at 07:00 local from 1 September: the local midnights of the 2nd to the 11th.
  const double first = k20220901T1500Z - 16 * kHour;
  const ChartDomain days{first, first + 10 * 24 * kHour};
  const auto midnights = calendarStrideValues(days, foundation::CalendarUnit::day, 1, shanghai);
  ASSERT_EQ(midnights.size(), 10u);
  EXPECT_EQ(midnights.front(), k20220901T1500Z + kHour);
  for (double m : midnights) EXPECT_EQ(shanghai.component(foundation::CalendarUnit::hour, m), 0);
  // A stride of zero yields no values.
  EXPECT_TRUE(calendarStrideValues(days, foundation::CalendarUnit::day, 0, shanghai).empty());
}

// The centripetal Catmull-Rom curve between p1 and p2, evaluated the long way (the recursive
// form over knots spaced by distance^alpha), at the fraction u of the piece.
ui::Point catmullRomAt(ui::Point p0, ui::Point p1, ui::Point p2, ui::Point p3, double alpha,
                       double u) {
  // Each knot is the previous one plus the distance between its two points raised to alpha; with
  // alpha 0.5 this is the centripetal spacing.
  auto knot = [alpha](double t, ui::Point a, ui::Point b) {
    return t + std::pow(std::hypot(b.x - a.x, b.y - a.y), alpha);
  };
  const double t0 = 0, t1 = knot(t0, p0, p1), t2 = knot(t1, p1, p2), t3 = knot(t2, p2, p3);
  // u in [0, 1] is mapped onto the knot interval between p1 and p2, the only piece evaluated.
  const double t = t1 + (t2 - t1) * u;
  auto mix = [](ui::Point a, ui::Point b, double ta, double tb, double tt) {
    // Linear interpolation by parameter: the two weights sum to 1, and they need distinct knots,
    // so no two adjacent points may coincide.
    const double wa = (tb - tt) / (tb - ta), wb = (tt - ta) / (tb - ta);
    return ui::Point{a.x * wa + b.x * wb, a.y * wa + b.y * wb};
  };
  // Three levels of mixing over ever wider knot ranges narrow down to the point on the curve.
  const ui::Point a1 = mix(p0, p1, t0, t1, t), a2 = mix(p1, p2, t1, t2, t),
                  a3 = mix(p2, p3, t2, t3, t);
  const ui::Point b1 = mix(a1, a2, t0, t2, t), b2 = mix(a2, a3, t1, t3, t);
  return mix(b1, b2, t1, t2, t);
}

// Cubic Bézier in Bernstein form, from start through control1 and control2 to end.
ui::Point bezierAt(ui::Point start, const BezierSegment& s, double u) {
  const double v = 1 - u;
  auto at = [&](double a, double b, double c, double d) {
    return v * v * v * a + 3 * v * v * u * b + 3 * v * u * u * c + u * u * u * d;
  };
  return {at(start.x, s.control1.x, s.control2.x, s.end.x),
          at(start.y, s.control1.y, s.control2.y, s.end.y)};
}

TEST(ChartSpline, curvesPassThroughEveryPointAndFollowTheirSpline) {
  const std::vector<ui::Point> points = {{0, 50}, {30, 10}, {45, 70}, {100, 60}, {130, 20}};
  for (const InterpolationMethod method :
       {InterpolationMethod::linear(), InterpolationMethod::catmullRom(0.5),
        InterpolationMethod::cardinal(0.5)}) {
    SCOPED_TRACE(static_cast<int>(method.kind));
    const auto segments = splineSegments(points, method);
    // There is one segment per gap between points, and each ends on the next point, so the curve
    // passes through every point.
    ASSERT_EQ(segments.size(), points.size() - 1);
    for (std::size_t i = 0; i < segments.size(); ++i) EXPECT_EQ(segments[i].end, points[i + 1]);
  }
  // Catmull-Rom: the Bézier pieces are the spline itself.
  const auto centripetal = splineSegments(points, InterpolationMethod::catmullRom(0.5));
  for (double u : {0.25, 0.5, 0.8}) {
    const ui::Point expected = catmullRomAt(points[0], points[1], points[2], points[3], 0.5, u);
    // Segment 1 starts at points[1]; its Bézier must match the directly evaluated spline to within
    // 1e-9.
    const ui::Point actual = bezierAt(points[1], centripetal[1], u);
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
  }
  // Cardinal: tangents (1 - tension) × (p2 - p0) / 2; tension 1 gives straight pieces.
  const auto cardinal = splineSegments(points, InterpolationMethod::cardinal(0.5));
  // With tension 0.5 the tangent at (30, 10) has x part 0.5 × (45 - 0) / 2 = 11.25, and a Bézier
  // control lies a third of the tangent away: 30 + 3.75 = 33.75.
  EXPECT_DOUBLE_EQ(cardinal[1].control1.x, 30 + 0.5 * (45 - 0) / 6);
  EXPECT_DOUBLE_EQ(cardinal[1].control1.y, 10 + 0.5 * (70 - 50) / 6);
  const auto straight = splineSegments(points, InterpolationMethod::cardinal(1));
  // Tension 1 zeroes the tangents, so the controls coincide with the segment's ends.
  EXPECT_EQ(straight[1].control1, points[1]);
  EXPECT_EQ(straight[1].control2, points[2]);
  // Too few points: no pieces.
  EXPECT_TRUE(splineSegments({{1, 1}}, InterpolationMethod::catmullRom()).empty());
}

TEST(ChartProxy, mapsValuesAndPlotPositionsBothWays) {
  // The plot is 200 wide for x values 0 to 100, and 100 high for y values 10 to 30.
  const ChartProxy proxy({240, 130}, ui::Rect::make(20, 10, 200, 100), ChartDomain{0, 100}, true,
                         ChartDomain{10, 30});
  // Positions are relative to the plot, not the chart: 50 of 200 is a quarter of the way along,
  // giving 25.
  EXPECT_EQ(proxy.value(50), 25);
  EXPECT_EQ(proxy.position(25), 50);
  // Beyond the plot the mapping carries on.
  EXPECT_EQ(proxy.value(-20), -10);
  // y runs downward: position 0, the plot's top, maps to the upper end 30, and value 10 sits at
  // the bottom, 100.
  EXPECT_EQ(proxy.yValue(0), 30);
  EXPECT_EQ(proxy.yPosition(10), 100);
  EXPECT_FALSE(proxy.value(kNaN).has_value());
  const ChartProxy empty({100, 100}, ui::Rect::make(0, 0, 100, 100), std::nullopt, true,
                         std::nullopt);
  // Without domains nothing maps, in either direction.
  EXPECT_FALSE(empty.value(10).has_value());
  EXPECT_FALSE(empty.position(10).has_value());
}

}  // namespace
}  // namespace corvane::widgets
