#include "tests/support/LayoutOverlaps.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "platform/ui/Geometry.h"

namespace corvane::test {
namespace {

struct Drawn {
  std::string what;
  ui::Rect ink;  // device pixels
};

std::optional<ui::Rect> rectIn(const json::Value& list, double scale) {
  if (!list.isArray() || list.size() != 4) return std::nullopt;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    if (!list[i].isNumber() || !std::isfinite(list[i].asDouble())) return std::nullopt;
    v[i] = list[i].asDouble() * scale;
  }
  return ui::Rect::make(v[0], v[1], v[2], v[3]);
}

// The items of `key` that left ink, or nullopt when the list is malformed. `nameKey` names
// each item ("text" or "image").
std::optional<std::vector<Drawn>> itemsOf(const json::Value& layout, const char* key,
                                          const char* nameKey, const char* kind, double scale) {
  const json::Value list = layout[key];
  if (!list.isArray()) return std::nullopt;
  std::vector<Drawn> items;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json::Value item = list[i];
    const auto ink = rectIn(item["ink"], scale);
    if (!item[nameKey].isString() || !ink) return std::nullopt;
    if (ink->isEmpty()) continue;
    items.push_back({std::string(kind) + " \"" + item[nameKey].asText() + "\"", *ink});
  }
  return items;
}

std::string describe(const Drawn& d, double scale) {
  char where[96];
  std::snprintf(where, sizeof where, " (ink %.2f, %.2f, %.2f x %.2f pt)", d.ink.x() / scale,
                d.ink.y() / scale, d.ink.width() / scale, d.ink.height() / scale);
  return d.what + where;
}

// A device pixel, and a little more: the file rounds to hundredths of a point, which at scale
// 3 is a few hundredths of a pixel.
constexpr double kEdge = 1.1;

// More than an edge shared: one device pixel of either box may lie in the other.
bool overprints(ui::Rect a, ui::Rect b) {
  return a.inset({kEdge, kEdge, kEdge, kEdge}).intersects(b);
}

bool holds(ui::Rect outer, ui::Rect inner) {
  const ui::Rect grown = outer.inset({-kEdge, -kEdge, -kEdge, -kEdge});
  return inner.minX() >= grown.minX() && inner.minY() >= grown.minY() &&
         inner.maxX() <= grown.maxX() && inner.maxY() <= grown.maxY();
}

}  // namespace

std::vector<std::string> layoutOverlaps(const json::Value& layout) {
  const double scale = layout["scale"].asDouble(0);
  if (!(scale > 0)) return {"the layout has no scale"};
  const auto texts = itemsOf(layout, "texts", "text", "text", scale);
  const auto images = itemsOf(layout, "images", "image", "image", scale);
  if (!texts || !images) return {"the layout's texts or images are not lists of drawn things"};

  std::vector<std::string> faults;
  for (std::size_t i = 0; i < texts->size(); ++i) {
    const Drawn& text = (*texts)[i];
    for (std::size_t j = i + 1; j < texts->size(); ++j) {
      if (overprints(text.ink, (*texts)[j].ink)) {
        faults.push_back(describe(text, scale) + " overprints " + describe((*texts)[j], scale));
      }
    }
    for (const Drawn& image : *images) {
      if (overprints(text.ink, image.ink) && !holds(image.ink, text.ink)) {
        faults.push_back(describe(text, scale) + " overprints " + describe(image, scale));
      }
    }
  }
  return faults;
}

}  // namespace corvane::test
