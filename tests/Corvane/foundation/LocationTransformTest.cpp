/*
 * Tests LocationTransform: the inclusive China bounding box, the raw polynomial offset,
 * conversions between WGS-84, GCJ-02 and BD-09 with their inverses, and great-circle distance. Box
 * edges are probed one step of the fourth decimal on either side. Conversions inside the box are
 * checked against known values and round trips, and outside the box every conversion must return
 * its input. Distance is checked on one known pair and on identical points, where rounding could
 * push the cosine above 1.
 */
#include "Corvane/foundation/LocationTransform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace corvane::app {
namespace {

using Coordinate = LocationTransform::Coordinate;

TEST(LocationTransformTest, boxBoundsAreInclusive) {
  struct Case {
    double latitude, longitude;
    bool inside;
  };
  // Each edge is probed from both sides. For example, longitude 72.004 is inside and 72.0039 is
  // outside, and latitude 0.8293 is inside and 0.8292 is outside; the edge values themselves count
  // as inside.
  const Case cases[] = {
      {39.9, 116.4, true},     {48.85, 2.35, false},   {30.0, 72.004, true},
      {30.0, 72.0039, false},  {30.0, 137.8347, true}, {30.0, 137.8348, false},
      {0.8293, 100.0, true},   {0.8292, 100.0, false}, {55.8271, 100.0, true},
      {55.8272, 100.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.latitude << "," << c.longitude);
    EXPECT_EQ(LocationTransform::isInsideChinaBox(c.latitude, c.longitude), c.inside);
  }
}

TEST(LocationTransformTest, rawOffsetAtThePolynomialOrigin) {
  const Coordinate raw = LocationTransform::transformOffset(0.0, 0.0);
  // At (0, 0) only the constant terms of the polynomial remain, giving -100 for latitude and 300
  // for longitude.
  EXPECT_DOUBLE_EQ(raw.latitude, -100.0);
  EXPECT_DOUBLE_EQ(raw.longitude, 300.0);
}

TEST(LocationTransformTest, beijingMovesToItsPublishedGcjPoint) {
  const Coordinate gcj = LocationTransform::wgs84ToGcj02(39.9, 116.4);
  // The results must match the expected GCJ-02 point within 5e-7 degrees.
  EXPECT_NEAR(gcj.latitude, 39.901404, 5e-7);
  EXPECT_NEAR(gcj.longitude, 116.406243, 5e-7);
}

TEST(LocationTransformTest, exactInverseBeatsTheOneStepInverse) {
  const Coordinate gcj = LocationTransform::wgs84ToGcj02(39.9, 116.4);

  // The exact inverse searches for the WGS-84 point whose forward transform lands on gcj, so the
  // round trip comes back within 1e-6.
  const Coordinate exact = LocationTransform::gcj02ToWgs84Exact(gcj.latitude, gcj.longitude);
  EXPECT_NEAR(exact.latitude, 39.9, 1e-6);
  EXPECT_NEAR(exact.longitude, 116.4, 1e-6);

  // The one-step form takes the offset at the shifted point, so it misses by a little.
  const Coordinate oneStep = LocationTransform::gcj02ToWgs84(gcj.latitude, gcj.longitude);
  const double miss = std::fabs(oneStep.longitude - 116.4);
  EXPECT_GT(miss, 1e-7);
  // The miss must be real (over 1e-7) yet small (under 2e-6 degrees).
  EXPECT_LT(miss, 2e-6);
}

TEST(LocationTransformTest, bd09RoundTripsInsideTheBox) {
  const Coordinate bd = LocationTransform::gcj02ToBd09(39.9, 116.4);
  // Near this point BD-09 shifts latitude by about 0.006 and longitude by about 0.0065, each
  // within 0.002.
  EXPECT_NEAR(bd.latitude - 39.9, 0.006, 0.002);
  EXPECT_NEAR(bd.longitude - 116.4, 0.0065, 0.002);
  const Coordinate back = LocationTransform::bd09ToGcj02(bd.latitude, bd.longitude);
  EXPECT_NEAR(back.latitude, 39.9, 1e-5);
  EXPECT_NEAR(back.longitude, 116.4, 1e-5);

  // This chains a forward conversion and two inverse steps, so the tolerance is a looser 1e-4.
  const Coordinate wgs =
      LocationTransform::bd09ToWgs84(LocationTransform::wgs84ToBd09(31.2304, 121.4737).latitude,
                                     LocationTransform::wgs84ToBd09(31.2304, 121.4737).longitude);
  EXPECT_NEAR(wgs.latitude, 31.2304, 1e-4);
  EXPECT_NEAR(wgs.longitude, 121.4737, 1e-4);
}

TEST(LocationTransformTest, pointsOutsideTheBoxComeBackUnchanged) {
  using Conversion = Coordinate (*)(double, double);
  // All seven conversions share the signature Coordinate(double, double), so one loop can cover
  // them.
  const Conversion conversions[] = {
      &LocationTransform::wgs84ToGcj02,      &LocationTransform::gcj02ToWgs84,
      &LocationTransform::gcj02ToWgs84Exact, &LocationTransform::gcj02ToBd09,
      &LocationTransform::bd09ToGcj02,       &LocationTransform::wgs84ToBd09,
      &LocationTransform::bd09ToWgs84,
  };
  const Coordinate paris{48.85, 2.35};
  for (std::size_t i = 0; i < std::size(conversions); ++i) {
    SCOPED_TRACE(i);
    const Coordinate out = conversions[i](paris.latitude, paris.longitude);
    // The bisection lands within its tolerance of the point rather than on it.
    EXPECT_NEAR(out.latitude, paris.latitude, 1e-6);
    EXPECT_NEAR(out.longitude, paris.longitude, 1e-6);
    // The other six conversions must return the input bit for bit.
    if (conversions[i] != &LocationTransform::gcj02ToWgs84Exact) {
      EXPECT_EQ(out, paris);
    }
  }
}

TEST(LocationTransformTest, distance) {
  // The distance between the two points is about 1,068,375 metres, within one metre.
  EXPECT_NEAR(LocationTransform::distance(39.9, 116.4, 31.2304, 121.4737), 1'068'375.0, 1.0);
  // For these points the unclamped cosine of a point with itself rounds to 1.0000000000000002,
  // whose arc cosine is NaN.
  const double points[][2] = {{39.9, 116.4},
                              {87.91734669879531, -124.60123279618371},
                              {-48.854214070611555, 152.80490961674042}};
  for (const auto& p : points) {
    SCOPED_TRACE(::testing::Message() << p[0] << "," << p[1]);
    // The result must be exactly 0, so distance has to keep the cosine within [-1, 1] before
    // taking the arc cosine.
    EXPECT_EQ(LocationTransform::distance(p[0], p[1], p[0], p[1]), 0.0);
  }
}

}  // namespace
}  // namespace corvane::app
