#pragma once

#include <cmath>

namespace corvane::location {

// A point in degrees (WGS-84): latitude first, north and east positive.
struct LocationCoordinate2D {
  double latitude = 0.0;
  double longitude = 0.0;
  bool operator==(const LocationCoordinate2D&) const = default;
};

// Whether the coordinate is a point on the globe (finite, latitude within ±90, longitude within
// ±180).
inline bool isValid(LocationCoordinate2D c) {
  return std::isfinite(c.latitude) && std::isfinite(c.longitude) && std::fabs(c.latitude) <= 90 &&
         std::fabs(c.longitude) <= 180;
}

// The extent of a region in degrees: north to south and west to east.
struct CoordinateSpan {
  double latitudeDelta = 0.0;
  double longitudeDelta = 0.0;
  bool operator==(const CoordinateSpan&) const = default;
};

// A rectangle of the globe given by its centre and span, as a map shows it. A span of 360
// degrees or more of longitude covers every meridian; the latitude span is cut at the poles.
struct CoordinateRegion {
  LocationCoordinate2D center;
  CoordinateSpan span;
  bool operator==(const CoordinateRegion&) const = default;

  // Whether the point lies inside, edges included; longitudes compare across the 180th
  // meridian.
  bool contains(LocationCoordinate2D c) const {
    if (std::fabs(c.latitude - center.latitude) > span.latitudeDelta / 2) return false;
    if (span.longitudeDelta >= 360) return true;
    double east = std::fmod(c.longitude - center.longitude, 360.0);
    if (east > 180) east -= 360;
    if (east < -180) east += 360;
    return std::fabs(east) <= span.longitudeDelta / 2;
  }
};

}  // namespace corvane::location
