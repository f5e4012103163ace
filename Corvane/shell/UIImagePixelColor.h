#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace corvane::app {

// The colour of the pixel at `point` (points, cut to whole pixels), read as 4 bytes of RGBA.
// `completion` receives it on a later turn of the main loop, never inside the call. None when
// the image has no pixels, when the point is outside (0, 0, width, height) — the right and
// bottom edges are outside — or when the 4 bytes would reach past the pixel data.
void pixelColor(const std::shared_ptr<const ui::Image>& image, ui::Point point,
                std::function<void(std::optional<ui::Color>)> completion);

// The text with every character found in the bundle's "reverse" table (a JSON object of text
// to text) replaced by its entry. Characters outside the Basic Multilingual Plane, and all
// text when the table is missing or not such an object, pass through unchanged.
std::string mapThroughReverseTable(std::string_view text);

}  // namespace corvane::app
