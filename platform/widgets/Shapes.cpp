#include "platform/widgets/Shapes.h"

#include <cmath>

namespace corvane::widgets {

RoundedRectangle::RoundedRectangle(double cornerRadius, ui::Color fill)
    : View([&] {
        NodeData data;
        data.kind = NodeKind::roundedRectangle;
        data.color = fill;
        data.length = std::isfinite(cornerRadius) ? std::max(0.0, cornerRadius) : 0.0;
        return make(std::move(data));
      }()) {}

ui::Color hierarchical(ui::Color base, HierarchicalLevel level) {
  switch (level) {
    case HierarchicalLevel::primary:
      return base;
    case HierarchicalLevel::secondary:
      return base.withAlpha(base.a * 0.6);
    case HierarchicalLevel::tertiary:
      return base.withAlpha(base.a * 0.3);
    case HierarchicalLevel::quaternary:
      return base.withAlpha(base.a * 0.18);
  }
  return base;
}

}  // namespace corvane::widgets
