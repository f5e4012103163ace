/*
 * Makes rounded-rectangle views and gives colour and rounded-rectangle nodes their size and paint.
 * Both kinds take what they are offered through `shapeSize` and paint one fill. The corner radius
 * is stored in `data.length` when the view is made and read back when it is painted.
 * `hierarchical` derives fainter colours by scaling alpha.
 */
#include "platform/widgets/Shapes.h"

#include <cmath>

#include "platform/widgets/LayoutMetrics.h"

namespace corvane::widgets {

RoundedRectangle::RoundedRectangle(double cornerRadius, ui::Color fill)
    : View([&] {
        NodeData data;
        data.kind = NodeKind::roundedRectangle;
        data.color = fill;
        // A NaN or infinite radius becomes 0, and a negative one is clamped to 0. For example, -4
        // gives 0 and 6 stays 6.
        data.length = std::isfinite(cornerRadius) ? std::max(0.0, cornerRadius) : 0.0;
        return make(std::move(data));
      }()) {}

ui::Size shapeSize(Proposal proposal) {
  // Offered {120, nullopt}, a shape takes 120 by kShapeIdealSide. Infinite sizes pass through as
  // offered.
  return {proposal.width.value_or(kShapeIdealSide), proposal.height.value_or(kShapeIdealSide)};
}

ui::Size ColorType::sizeThatFits(ResolvedNode&, Proposal proposal, LayoutEngine&) const {
  return shapeSize(proposal);
}

void ColorType::paint(const ResolvedNode& node, NodePainter& painter) const {
  painter.fillRect(node, node.data.color);
}

ui::Size RoundedRectangleType::sizeThatFits(ResolvedNode&, Proposal proposal, LayoutEngine&) const {
  return shapeSize(proposal);
}

void RoundedRectangleType::paint(const ResolvedNode& node, NodePainter& painter) const {
  // `value_or(0)` gives square corners to a node with no length.
  painter.fillRoundedRect(node, node.data.color, node.data.length.value_or(0));
}

ui::Color hierarchical(ui::Color base, HierarchicalLevel level) {
  switch (level) {
    case HierarchicalLevel::primary:
      return base;
    case HierarchicalLevel::secondary:
      // Scaling the colour's own alpha keeps translucency: a colour at 0.5 becomes 0.3 at
      // secondary.
      return base.withAlpha(base.a * 0.6);
    case HierarchicalLevel::tertiary:
      return base.withAlpha(base.a * 0.3);
    case HierarchicalLevel::quaternary:
      return base.withAlpha(base.a * 0.18);
  }
  // Reached only for a value outside the enumerators.
  return base;
}

}  // namespace corvane::widgets
