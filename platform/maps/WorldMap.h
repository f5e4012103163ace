#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"

namespace corvane::maps {

// The shapes of the world that the map draws: land polygons and the borders between countries,
// at a few levels of detail (the bundle resource "map/world.bin", generated from Natural Earth),
// cut into tiles so that a close view touches only what it shows. Points are held already
// projected, as unit map points (MapPoint).
//
// Immutable once built, so any thread may read it. The shared instance is loaded on first use
// and kept for as long as somebody holds it: a map drawn again after every holder let go loads
// it again.
class WorldMap {
 public:
  // A polygon (its rings, the first one outer) or a run of border line, with its bounds in unit
  // map points.
  struct Shape {
    float minX, minY, maxX, maxY;
    std::uint32_t firstRing;
    std::uint32_t ringCount;
  };
  struct Level {
    // This level serves once the whole world is at least this many points wide.
    double minWorldWidth;
    std::vector<Shape> land;
    std::vector<Shape> borders;
  };
  struct Point {
    float x, y;
  };

  // The bundle's shapes. NotFound or Parse when the resource is missing or malformed.
  static foundation::Result<std::shared_ptr<const WorldMap>> shared();

  // The binary form: "CVMP", version 1, the level count, two spare bytes; per level the
  // minimum world width, the polygon count and the line count (u32 each), then the polygons
  // (bounds as four i16, a ring count u16, per ring a point count u32 and its points) and the
  // lines (bounds, a point count, the points), points being (longitude, latitude) i16 pairs in
  // hundredths of a degree, all little-endian. Parse error for anything else.
  static foundation::Result<std::shared_ptr<const WorldMap>> fromBytes(std::string_view bytes);
  static foundation::Result<std::shared_ptr<const WorldMap>> fromFile(
      const std::filesystem::path& file);

  // The most detailed level that serves a world this many points wide.
  const Level& levelFor(double worldWidth) const;
  const std::vector<Level>& levels() const { return levels_; }

  // The points of ring r are points()[ringStart(r), ringStart(r + 1)).
  std::uint32_t ringStart(std::uint32_t ring) const { return ringStarts_[ring]; }
  const std::vector<Point>& points() const { return points_; }

 private:
  WorldMap() = default;

  std::vector<Level> levels_;
  std::vector<std::uint32_t> ringStarts_;
  std::vector<Point> points_;
};

}  // namespace corvane::maps
