#pragma once

#include "platform/widgets/NodeType.h"
#include "platform/widgets/View.h"

namespace corvane::widgets {

// A title with an icon, in the automatic label style: the icon, then the title, side by side
// and centred on each other.
class Label : public View {
 public:
  Label(View title, View icon);
};

// The system's backdrop for an accessory widget: a soft translucent disc in a circular widget
// (a rounded plate elsewhere) that fills the space it is offered, drawn in every rendering
// mode.
class AccessoryWidgetBackground : public View {
 public:
  AccessoryWidgetBackground();
};

// Labels as nodes: a row of the icon, then the title.
class LabelType final : public NodeType {
 public:
  LabelType() : NodeType(NodeKind::label) {}
  ui::Size sizeThatFits(ResolvedNode& node, Proposal proposal, LayoutEngine& engine) const override;
  void place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const override;
};

class AccessoryWidgetBackgroundType final : public NodeType {
 public:
  AccessoryWidgetBackgroundType() : NodeType(NodeKind::accessoryWidgetBackground) {}
  ui::Size sizeThatFits(ResolvedNode& node, Proposal proposal, LayoutEngine& engine) const override;
  void paint(const ResolvedNode& node, NodePainter& painter) const override;
};

}  // namespace corvane::widgets
