#pragma once

#include <memory>

#include "platform/location/MapCamera.h"
#include "platform/location/MapView.h"
#include "platform/render/Surface.h"
#include "platform/render/WorldMap.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace corvane::render {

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

// Draws the world map as a map camera shows it: sea, land with its shore, the borders between
// countries, and beyond the map's top and bottom edges the night sky with a few stars. Pixel
// art: the map is drawn without anti-aliasing at one map pixel per kPixelPoints points, then
// enlarged without smoothing. Annotations and callouts are views, drawn on top by the view
// renderer.
//
// Keeps a scratch surface between frames. Main thread only.
class MapPainter {
 public:
  static constexpr double kPixelPoints = 2.0;

  explicit MapPainter(std::shared_ptr<const WorldMap> shapes,
                      MapPalette palette = MapPalette::night());
  ~MapPainter();
  MapPainter(const MapPainter&) = delete;
  MapPainter& operator=(const MapPainter&) = delete;

  // Paints a view of `viewSize` points at the origin of `cr`, whose user space is in points.
  void paint(cairo_t* cr, const location::MapCamera& camera, ui::Size viewSize);

  const WorldMap& shapes() const { return *shapes_; }

 private:
  std::shared_ptr<const WorldMap> shapes_;
  MapPalette palette_;
  cairo_surface_t* scratch_ = nullptr;
};

// A picture of a map view with everything on it: the map from the bundle's shapes, then the
// annotation views and the callout through the view renderer, at `scale` pixels per point. An
// empty map (sky colour) when the shapes cannot be loaded.
Surface renderMapView(location::MapView& map, double scale = 1.0);

}  // namespace corvane::render
