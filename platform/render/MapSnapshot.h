#pragma once

#include "platform/location/MapView.h"
#include "platform/render/Surface.h"

namespace corvane::render {

// A picture of a map view with everything on it: the map (MapView::mapPicture, enlarged
// without smoothing), then the annotation views and the callout
// through the view renderer, at `scale` pixels per point. The sky colour alone when the
// shapes cannot be loaded.
Surface renderMapView(location::MapView& map, double scale = 1.0);

}  // namespace corvane::render
