#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/maps/MapCamera.h"
#include "platform/maps/WorldMap.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace corvane::maps {

// The colours of the map, from the app's night-sky palette.
struct MapPalette {
  ui::Color sky;  // beyond the top and bottom edges of the map
  ui::Color star;
  ui::Color sea;
  ui::Color shore;  // a one-pixel rim of the land, in the sea
  ui::Color land;
  ui::Color border;  // between countries

  static MapPalette night();
};

// Draws the world map as a map camera shows it, as pixel art: sea, land with a one-pixel shore,
// the borders between countries and, beyond the map's top and bottom edges, the night sky with
// a few stars. One map pixel is kPixelPoints points; the picture is meant to be enlarged
// without smoothing to the view's size. Hard edges: a pixel is land when its centre is.
//
// Pure computation on the shapes; keeps its working rows between pictures. One raster per
// thread.
class MapRaster {
 public:
  static constexpr double kPixelPoints = 2.0;

  explicit MapRaster(std::shared_ptr<const WorldMap> shapes,
                     MapPalette palette = MapPalette::night());

  // The picture of a view of `viewSize` points: one pixel per map pixel, its scale set so that
  // its size in points is the view's (rounded up to whole map pixels).
  std::shared_ptr<const ui::Image> draw(const MapCamera& camera, ui::Size viewSize);

  const WorldMap& shapes() const { return *shapes_; }

 private:
  struct Frame;
  void fillLand(Frame& frame, const WorldMap::Level& level);
  void drawBorders(Frame& frame, const WorldMap::Level& level);

  std::shared_ptr<const WorldMap> shapes_;
  MapPalette palette_;
  // Per row of the picture, where the edges of the land cross its centre line.
  std::vector<std::vector<float>> crossings_;
};

}  // namespace corvane::maps
