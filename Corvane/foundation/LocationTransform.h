#pragma once

namespace corvane::app {

// Conversions between WGS-84 (what the location manager reports), GCJ-02 (the offset system
// of maps inside China) and BD-09, and the great-circle distance between two points.
// Stateless and pure: every operation is static and safe on any thread. Coordinates are
// decimal degrees, latitude first; distances are metres.
class LocationTransform {
 public:
  struct Coordinate {
    double latitude = 0;
    double longitude = 0;
    bool operator==(const Coordinate&) const = default;
  };

  // True when the point lies in the box where the GCJ-02 offset applies (bounds inclusive).
  static bool isInsideChinaBox(double latitude, double longitude);

  // The raw offset polynomials at x = longitude - 105, y = latitude - 35: the value for
  // latitude and the value for longitude (not yet degrees).
  static Coordinate transformOffset(double x, double y);
  // The GCJ-02 offset in degrees at a WGS-84 point, without the box test.
  static Coordinate delta(double latitude, double longitude);

  static Coordinate wgs84ToGcj02(double latitude, double longitude);
  // One-step approximation: subtracts the offset taken at the GCJ-02 point itself.
  static Coordinate gcj02ToWgs84(double latitude, double longitude);
  // Bisection within +-0.01 degree, at most 30 steps, to 0.000001 degree. Gives the last
  // guess when the tolerance is not met (a few points near the edge of the box, where the
  // offset exceeds the window).
  static Coordinate gcj02ToWgs84Exact(double latitude, double longitude);

  static Coordinate gcj02ToBd09(double latitude, double longitude);
  static Coordinate bd09ToGcj02(double latitude, double longitude);
  static Coordinate wgs84ToBd09(double latitude, double longitude);
  static Coordinate bd09ToWgs84(double latitude, double longitude);

  // Spherical law of cosines on a sphere of radius 6378137 m. The cosine is clamped, so a
  // point's distance to itself is exactly 0 rather than NaN.
  static double distance(double latitudeA, double longitudeA, double latitudeB, double longitudeB);
};

}  // namespace corvane::app
