#pragma once

#include <optional>

#include "platform/render/Surface.h"
#include "platform/ui/Geometry.h"
#include "platform/widgets/Environment.h"
#include "platform/widgets/Inspector.h"
#include "platform/widgets/View.h"

namespace corvane::widgets::testsupport {

// `view` laid out in a box of `size` at the origin, measured with the fonts that draw it.
Inspector layOut(const View& view, ui::Size size, const Environment& environment = {});

// The smallest rectangle, in points, that holds every pixel of `surface` (drawn at `scale`
// pixels a point) that is not fully transparent, looking only inside `area` when given;
// nullopt when there is no such pixel.
std::optional<ui::Rect> inkBounds(const render::Surface& surface, double scale,
                                  std::optional<ui::Rect> area = std::nullopt);

// Whether `inner` lies within `outer`, allowing `slack` points on every side.
bool within(ui::Rect inner, ui::Rect outer, double slack = 0);

}  // namespace corvane::widgets::testsupport
