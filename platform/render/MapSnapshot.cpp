/*
 * Pictures a map view whole by rendering it through a ViewRenderer set to `scale`.
 */
#include "platform/render/MapSnapshot.h"

#include "platform/render/ViewRenderer.h"

namespace corvane::render {

Surface renderMapView(maps::MapView& map, double scale) {
  return ViewRenderer(RenderOptions{scale, std::nullopt}).render(map);
}

}  // namespace corvane::render
