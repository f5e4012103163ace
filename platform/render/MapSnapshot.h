#pragma once

#include "platform/maps/MapView.h"
#include "platform/render/Surface.h"

namespace corvane::render {

// A picture of a map view with everything on it, at `scale` pixels per point: the map (the
// view draws its own picture, enlarged without smoothing; the sky colour alone when the
// shapes cannot be loaded), then the annotation views and the callout.
Surface renderMapView(maps::MapView& map, double scale = 1.0);

}  // namespace corvane::render
