/*
 * Converts coordinates among WGS-84, GCJ-02 and BD-09 and measures great-circle distances. The
 * GCJ-02 offset starts as two polynomial-plus-sine values from transformOffset, which delta scales
 * to degrees using the ellipsoid's curvature at the point's latitude. Forward conversion adds that
 * offset and the one-step reverse subtracts it, while the exact reverse bisects around the given
 * point using the forward conversion. BD-09 is layered on GCJ-02 as a small polar stretch and
 * rotation plus a fixed shift. Every conversion except the exact reverse tests the box itself and
 * returns outside points unchanged.
 */
#include "Corvane/foundation/LocationTransform.h"

#include <algorithm>
#include <cmath>

namespace corvane::app {

namespace {

// The constants are written out as the offset model defines them; deriving them (M_PI,
// 2.0 / 3.0, a * (1 - ee)) could change the last bit and with it the published offsets.
constexpr double kPi = 3.141592653589793;
constexpr double kSemiMajorAxis = 6378137.0;
constexpr double kEccentricitySquared = 0.006693421622965943;
constexpr double kMeridianFactor = 6335445.439889961;  // a * (1 - ee)
constexpr double kTwoThirds = 0.6666666666666666;

// These are the box bounds in degrees. For example, (39.9, 116.4) lies inside, while (35.0, 140.0)
// is outside because 140 exceeds the longitude maximum.
constexpr double kMinLongitude = 72.004;
constexpr double kMaxLongitude = 137.8347;
constexpr double kMinLatitude = 0.8293;
constexpr double kMaxLatitude = 55.8271;

constexpr double kBdLongitudeShift = 0.0065;
constexpr double kBdLatitudeShift = 0.006;
constexpr double kBdRadiusTerm = 0.00002;
constexpr double kBdAngleTerm = 0.000003;

constexpr double kSearchWindow = 0.01;
constexpr int kSearchIterations = 30;
constexpr double kSearchTolerance = 0.000001;

}  // namespace

using Coordinate = LocationTransform::Coordinate;

bool LocationTransform::isInsideChinaBox(double latitude, double longitude) {
  return !(longitude < kMinLongitude || longitude > kMaxLongitude || latitude < kMinLatitude ||
           latitude > kMaxLatitude);
}

Coordinate LocationTransform::transformOffset(double x, double y) {
  // The 6πx and 2πx sine terms appear in both results, so they are computed once and added to each
  // sum.
  const double common = 20.0 * std::sin(6.0 * kPi * x) + 20.0 * std::sin(2.0 * kPi * x);
  const double lat =
      -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(x)) +
      kTwoThirds * (common + 20.0 * std::sin(kPi * y) + 40.0 * std::sin(kPi * y / 3.0) +
                    160.0 * std::sin(kPi * y / 12.0) + 320.0 * std::sin(kPi * y / 30.0));
  const double lon =
      300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(x)) +
      kTwoThirds * (common + 20.0 * std::sin(kPi * x) + 40.0 * std::sin(kPi * x / 3.0) +
                    150.0 * std::sin(kPi * x / 12.0) + 300.0 * std::sin(kPi * x / 30.0));
  return {lat, lon};
}

Coordinate LocationTransform::delta(double latitude, double longitude) {
  // Offsets are centred on 105 E, 35 N. The raw values are treated as metres and converted to
  // degrees below.
  const Coordinate raw = transformOffset(longitude - 105.0, latitude - 35.0);
  const double radians = latitude / 180.0 * kPi;
  const double s = std::sin(radians);
  const double c = std::cos(radians);
  // Here m is 1 - e² sin²φ. Then M = a(1 - e²)/m^1.5 is the meridian radius and a·cosφ/√m is the
  // radius of the parallel. Dividing the metre offsets by these and converting radians to degrees
  // gives the offset in degrees.
  const double m = 1.0 - kEccentricitySquared * s * s;
  const double sqrtM = std::sqrt(m);
  const double dLat = raw.latitude * 180.0 / ((kMeridianFactor / (m * sqrtM)) * kPi);
  const double dLon = raw.longitude * 180.0 / (c * kSemiMajorAxis / sqrtM * kPi);
  return {dLat, dLon};
}

Coordinate LocationTransform::wgs84ToGcj02(double latitude, double longitude) {
  // Points outside the box come back unchanged, so both directions are the identity there.
  if (!isInsideChinaBox(latitude, longitude)) return {latitude, longitude};
  const Coordinate d = delta(latitude, longitude);
  return {latitude + d.latitude, longitude + d.longitude};
}

Coordinate LocationTransform::gcj02ToWgs84(double latitude, double longitude) {
  if (!isInsideChinaBox(latitude, longitude)) return {latitude, longitude};
  // The offset is taken at the GCJ-02 point rather than at the unknown WGS-84 one, which is why
  // this is only an approximation.
  const Coordinate d = delta(latitude, longitude);
  return {latitude - d.latitude, longitude - d.longitude};
}

Coordinate LocationTransform::gcj02ToWgs84Exact(double latitude, double longitude) {
  Coordinate lower{latitude - kSearchWindow, longitude - kSearchWindow};
  Coordinate upper{latitude + kSearchWindow, longitude + kSearchWindow};
  Coordinate guess{};
  for (int i = 0; i < kSearchIterations; ++i) {
    // Latitude and longitude are bisected independently. A positive forward error means the guess
    // maps too far north or east on that axis, so the guess becomes that axis's upper bound.
    guess = {(lower.latitude + upper.latitude) / 2.0, (lower.longitude + upper.longitude) / 2.0};
    const Coordinate forward = wgs84ToGcj02(guess.latitude, guess.longitude);
    const double errLat = forward.latitude - latitude;
    const double errLon = forward.longitude - longitude;
    // Both axes must meet the tolerance together. Otherwise the loop runs to the step limit and
    // returns the last midpoint.
    if (std::fabs(errLat) < kSearchTolerance && std::fabs(errLon) < kSearchTolerance) break;
    (errLat > 0 ? upper.latitude : lower.latitude) = guess.latitude;
    (errLon > 0 ? upper.longitude : lower.longitude) = guess.longitude;
  }
  return guess;
}

Coordinate LocationTransform::gcj02ToBd09(double latitude, double longitude) {
  if (!isInsideChinaBox(latitude, longitude)) return {latitude, longitude};
  const double x = longitude;
  const double y = latitude;
  // Converts to polar form around the origin, with the radius and angle nudged by small sine and
  // cosine terms. It then rebuilds the point and shifts it by 0.006 in latitude and 0.0065 in
  // longitude.
  const double z = std::sqrt(x * x + y * y) + kBdRadiusTerm * std::sin(y * kPi);
  const double theta = std::atan2(y, x) + kBdAngleTerm * std::cos(x * kPi);
  return {z * std::sin(theta) + kBdLatitudeShift, z * std::cos(theta) + kBdLongitudeShift};
}

Coordinate LocationTransform::bd09ToGcj02(double latitude, double longitude) {
  if (!isInsideChinaBox(latitude, longitude)) return {latitude, longitude};
  // Removes the fixed shift first, then subtracts nudges computed from the shifted values, so it
  // undoes gcj02ToBd09 only approximately. The box test here is made on the BD-09 input.
  const double x = longitude - kBdLongitudeShift;
  const double y = latitude - kBdLatitudeShift;
  const double z = std::sqrt(x * x + y * y) - kBdRadiusTerm * std::sin(y * kPi);
  const double theta = std::atan2(y, x) - kBdAngleTerm * std::cos(x * kPi);
  return {z * std::sin(theta), z * std::cos(theta)};
}

Coordinate LocationTransform::wgs84ToBd09(double latitude, double longitude) {
  // Each step runs its own box test, so a point just inside the box may leave it after the first
  // offset and skip the second.
  const Coordinate gcj = wgs84ToGcj02(latitude, longitude);
  return gcj02ToBd09(gcj.latitude, gcj.longitude);
}

Coordinate LocationTransform::bd09ToWgs84(double latitude, double longitude) {
  const Coordinate gcj = bd09ToGcj02(latitude, longitude);
  return gcj02ToWgs84(gcj.latitude, gcj.longitude);
}

double LocationTransform::distance(double latitudeA, double longitudeA, double latitudeB,
                                   double longitudeB) {
  const double toRadians = kPi / 180.0;
  const double latA = latitudeA * toRadians;
  const double latB = latitudeB * toRadians;
  const double lonA = longitudeA * toRadians;
  const double lonB = longitudeB * toRadians;
  const double k =
      std::sin(latA) * std::sin(latB) + std::cos(latA) * std::cos(latB) * std::cos(lonA - lonB);
  // Example: two points one degree apart on a meridian give k = cos 1°; acos gives 0.0174533 rad,
  // which times 6378137 is about 111319 m.
  return std::acos(std::clamp(k, -1.0, 1.0)) * kSemiMajorAxis;
}

}  // namespace corvane::app
