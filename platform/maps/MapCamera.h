#pragma once

#include "platform/location/Coordinate.h"
#include "platform/ui/Geometry.h"

namespace corvane::maps {

// The map speaks in the location layer's coordinates.
using location::CoordinateRegion;
using location::CoordinateSpan;
using location::LocationCoordinate2D;

// The map's projection (spherical Mercator), in unit map points: x runs east from the 180th
// meridian (0) round to it again (1), y south from the top edge of the map (0) to the bottom
// (1). The map is square and stops at latitude ±kMaxLatitude, where y reaches 0 and 1.
struct MapPoint {
  double x = 0;
  double y = 0;
  bool operator==(const MapPoint&) const = default;
};

inline constexpr double kMaxLatitude = 85.0511287798066;

// Latitudes beyond ±kMaxLatitude go to the edge; longitudes wrap.
MapPoint mapPointFor(LocationCoordinate2D coordinate);
LocationCoordinate2D coordinateFor(MapPoint point);

// What a map view shows, independent of its size: the map point at its centre and the width
// of the whole world in points (the zoom). A plain value; all results are for a view of the
// given size in points, whose origin is its top-left corner.
struct MapCamera {
  // A whole world as wide as this is the closest zoom.
  static constexpr double kMaxWorldWidth = 1 << 26;

  MapPoint center{0.5, 0.5};
  double worldWidth = 256;

  // The camera that shows all of `region` as large as it fits in `viewSize`, centred on its
  // centre, then made valid (clamped()).
  static MapCamera fitting(const CoordinateRegion& region, ui::Size viewSize);

  // Within bounds: the world at least as wide as the view and at most kMaxWorldWidth; x
  // wrapped into [0, 1); y kept so that the view does not look past the top or bottom of the
  // map, or at the middle of the map when the whole map is shorter than the view.
  MapCamera clamped(ui::Size viewSize) const;

  // The region the view shows: its centre and the spans of its edges (the latitude span
  // counts only the map, not the sky beyond its edges).
  CoordinateRegion region(ui::Size viewSize) const;

  // Where a coordinate appears in the view: of the copies of the world side by side, the one
  // nearest the centre.
  ui::Point pointFor(LocationCoordinate2D coordinate, ui::Size viewSize) const;
  // The coordinate under a point of the view.
  LocationCoordinate2D coordinateAt(ui::Point point, ui::Size viewSize) const;

  // Moved so that the map follows a finger that moved by (dx, dy) points; clamped.
  MapCamera panned(double dx, double dy, ui::Size viewSize) const;
  // Zoomed in by `factor` (below 1 zooms out) keeping the map under `anchor` in place; clamped.
  MapCamera zoomed(double factor, ui::Point anchor, ui::Size viewSize) const;

  bool operator==(const MapCamera&) const = default;
};

}  // namespace corvane::maps
