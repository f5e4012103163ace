/*
 * Converts between coordinates and unit map points with spherical Mercator and implements the
 * camera's value operations. pointFor and coordinateAt scale unit map points by worldWidth to get
 * view points, with the view's centre at camera.center. fitting, panned and zoomed each end in
 * clamped, so every camera they return keeps its bounds.
 */
#include "platform/maps/MapCamera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane::maps {

namespace {

constexpr double kPi = std::numbers::pi;

// Brings any x into [0, 1): 1.25 gives 0.25 and -0.25 gives 0.75. For a tiny negative x such as
// -1e-17, x - floor(x) rounds to 1.0, which the check turns into 0.
double wrapUnit(double x) {
  x -= std::floor(x);
  return x >= 1.0 ? 0.0 : x;
}

}  // namespace

MapPoint mapPointFor(LocationCoordinate2D coordinate) {
  // Clamping keeps tan finite at the poles. Latitude 0 gives y 0.5 and ±kMaxLatitude gives about 0
  // and 1, clamped there exactly. Longitude 0 gives x 0.5; 180 and -180 both give 0.
  const double latitude = std::clamp(coordinate.latitude, -kMaxLatitude, kMaxLatitude);
  const double phi = latitude * kPi / 180;
  const double y = 0.5 - std::log(std::tan(kPi / 4 + phi / 2)) / (2 * kPi);
  return {wrapUnit((coordinate.longitude + 180) / 360), std::clamp(y, 0.0, 1.0)};
}

LocationCoordinate2D coordinateFor(MapPoint point) {
  const double y = std::clamp(point.y, 0.0, 1.0);
  // The inverse of the Mercator y above: y 0.5 gives 2·atan(1) − π/2 = 0°.
  const double latitude = (2 * std::atan(std::exp((0.5 - y) * 2 * kPi)) - kPi / 2) * 180 / kPi;
  // x is wrapped first, so longitudes come back in [-180, 180).
  return {latitude, wrapUnit(point.x) * 360 - 180};
}

MapCamera MapCamera::fitting(const CoordinateRegion& region, ui::Size viewSize) {
  // Edges are capped at the poles; mapPointFor then clamps them to kMaxLatitude.
  const double north = std::min(region.center.latitude + region.span.latitudeDelta / 2, 90.0);
  const double south = std::max(region.center.latitude - region.span.latitudeDelta / 2, -90.0);
  const MapPoint centre = mapPointFor(region.center);
  // The map stretches away from the equator, so the half of the region nearer the pole is the
  // taller one; it decides the zoom, and the centre stays the region's centre.
  const double halfHeight =
      std::max(centre.y - mapPointFor({north, 0}).y, mapPointFor({south, 0}).y - centre.y);
  const double spanX = std::clamp(region.span.longitudeDelta, 0.0, 360.0) / 360;
  // The largest zoom at which both spans still fit; a point region gets the closest zoom.
  double width = kMaxWorldWidth;
  // In a 320-point-wide view, a 90° span (0.25 of the world) allows a world at most 1280 points
  // wide. A zero span leaves kMaxWorldWidth.
  if (spanX > 0) width = std::min(width, viewSize.width / spanX);
  // The region's full height in unit points is twice the taller half, and it must fit the view's
  // height.
  if (halfHeight > 0) width = std::min(width, viewSize.height / (2 * halfHeight));
  MapCamera camera;
  camera.center = centre;
  camera.worldWidth = width;
  return camera.clamped(viewSize);
}

MapCamera MapCamera::clamped(ui::Size viewSize) const {
  MapCamera camera = *this;
  // The world is never narrower than the view. The floor of 1 keeps a zero-size view's world width
  // positive.
  const double widest = std::max(viewSize.width, 1.0);
  // std::clamp would pass NaN through, so a non-finite width first falls back to the view's width.
  if (!std::isfinite(camera.worldWidth)) camera.worldWidth = widest;
  camera.worldWidth = std::clamp(camera.worldWidth, widest, kMaxWorldWidth);
  camera.center.x = std::isfinite(camera.center.x) ? wrapUnit(camera.center.x) : 0.5;
  // Half the view's height in unit map points. A 480-point-tall view at worldWidth 256 gives
  // 0.9375 (≥ 0.5, so y is 0.5). At 1024 it gives about 0.234, which keeps y within [0.234,
  // 0.766].
  const double halfHeight = viewSize.height / 2 / camera.worldWidth;
  if (!std::isfinite(camera.center.y)) camera.center.y = 0.5;
  camera.center.y =
      halfHeight >= 0.5 ? 0.5 : std::clamp(camera.center.y, halfHeight, 1 - halfHeight);
  return camera;
}

CoordinateRegion MapCamera::region(ui::Size viewSize) const {
  const double halfHeight = viewSize.height / 2 / worldWidth;
  // Edges are cut at 0 and 1, so sky beyond the map adds no latitude span.
  const double north = coordinateFor({center.x, std::max(0.0, center.y - halfHeight)}).latitude;
  const double south = coordinateFor({center.x, std::min(1.0, center.y + halfHeight)}).latitude;
  return {coordinateFor(center),
          {north - south, std::min(360.0, viewSize.width / worldWidth * 360)}};
}

ui::Point MapCamera::pointFor(LocationCoordinate2D coordinate, ui::Size viewSize) const {
  const MapPoint p = mapPointFor(coordinate);
  double dx = p.x - center.x;
  // This brings dx into [-0.5, 0.5]. With center.x 0.95 and p.x 0.05, dx goes from -0.9 to 0.1, so
  // the point appears just right of centre rather than a world away.
  dx -= std::round(dx);  // the copy of the world nearest the centre
  return {viewSize.width / 2 + dx * worldWidth,
          viewSize.height / 2 + (p.y - center.y) * worldWidth};
}

LocationCoordinate2D MapCamera::coordinateAt(ui::Point point, ui::Size viewSize) const {
  // Nothing is clamped here; coordinateFor clamps y and wraps x, so points off the map's top or
  // bottom read as edge latitudes.
  return coordinateFor({center.x + (point.x - viewSize.width / 2) / worldWidth,
                        center.y + (point.y - viewSize.height / 2) / worldWidth});
}

MapCamera MapCamera::panned(double dx, double dy, ui::Size viewSize) const {
  MapCamera camera = *this;
  // A finger moving right drags the map right, which moves the centre west.
  camera.center.x -= dx / worldWidth;
  camera.center.y -= dy / worldWidth;
  return camera.clamped(viewSize);
}

MapCamera MapCamera::zoomed(double factor, ui::Point anchor, ui::Size viewSize) const {
  // The negated test also rejects NaN, as well as zero and negative factors.
  if (!(factor > 0) || !std::isfinite(factor)) return *this;
  const MapCamera limits = MapCamera{center, worldWidth * factor}.clamped(viewSize);
  // The zoom actually reached after the limits. At kMaxWorldWidth, asking for 2 gives 1, and the
  // centre does not move.
  const double applied = limits.worldWidth / worldWidth;
  // The map point under the anchor stays under it.
  const double ax = (anchor.x - viewSize.width / 2) / worldWidth;
  const double ay = (anchor.y - viewSize.height / 2) / worldWidth;
  MapCamera camera = *this;
  camera.worldWidth = limits.worldWidth;
  camera.center.x = center.x + ax - ax / applied;
  camera.center.y = center.y + ay - ay / applied;
  // This clamp may move the anchored point when the zoomed view would look past the map's edge.
  return camera.clamped(viewSize);
}

}  // namespace corvane::maps
