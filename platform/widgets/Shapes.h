#pragma once

#include "platform/ui/Color.h"
#include "platform/widgets/NodeType.h"
#include "platform/widgets/View.h"

namespace corvane::widgets {

// A rectangle with rounded corners filled with one colour; like a colour view it takes the
// space it is offered. The radius is kept within half the shorter side.
class RoundedRectangle : public View {
 public:
  RoundedRectangle(double cornerRadius, ui::Color fill);
};

// What a shape takes: the size it is offered, its ideal side where it is offered none.
ui::Size shapeSize(Proposal proposal);

// Colour views and rounded rectangles as nodes: filled shapes that take the space they are
// offered.
class ColorType final : public NodeType {
 public:
  ColorType() : NodeType(NodeKind::color) {}
  ui::Size sizeThatFits(ResolvedNode& node, Proposal proposal, LayoutEngine& engine) const override;
  void paint(const ResolvedNode& node, NodePainter& painter) const override;
};

class RoundedRectangleType final : public NodeType {
 public:
  RoundedRectangleType() : NodeType(NodeKind::roundedRectangle) {}
  ui::Size sizeThatFits(ResolvedNode& node, Proposal proposal, LayoutEngine& engine) const override;
  void paint(const ResolvedNode& node, NodePainter& painter) const override;
};

// The levels of emphasis of a foreground colour: the colour itself, then fainter forms of it
// for secondary text, for separators and for fills behind content.
enum class HierarchicalLevel { primary, secondary, tertiary, quaternary };

// `base` at the emphasis of `level` (its opacity scaled by 1, 0.6, 0.3 or 0.18).
ui::Color hierarchical(ui::Color base, HierarchicalLevel level);

}  // namespace corvane::widgets
