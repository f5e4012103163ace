#pragma once

#include "platform/widgets/GaugeValue.h"
#include "platform/widgets/NodeType.h"
#include "platform/widgets/View.h"

namespace corvane::widgets {

// The views around a gauge. An empty view means none. In the accessory circular style the
// current value sits in the middle of the ring, the minimum and maximum labels at the two
// ends of the ring's opening, and the label in the opening when there are no end labels.
struct GaugeLabels {
  View label{};
  View currentValueLabel{};
  View minimumValueLabel{};
  View maximumValueLabel{};
};

// A value in a closed range, drawn in the gauge style of the environment (gaugeStyle()): the
// automatic style is a bar; the accessory circular style a ring with an opening at the bottom
// and a marker at the value.
class Gauge : public View {
 public:
  Gauge(double value, double lower, double upper, GaugeLabels labels = {});
};

// Gauges as nodes. The four labels are its children in the order of GaugeLabels, resolved in
// the sizes the style gives them. The accessory circular style takes the largest square it is
// offered; the bar takes the width offered, under a row of the label and the current value.
class GaugeType final : public NodeType {
 public:
  GaugeType() : NodeType(NodeKind::gauge) {}
  void resolveContent(ResolvedNode& resolved, const Node& node,
                      const Environment& environment) const override;
  ui::Size sizeThatFits(ResolvedNode& node, Proposal proposal, LayoutEngine& engine) const override;
  void place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const override;
  void paint(const ResolvedNode& node, NodePainter& painter) const override;
};

}  // namespace corvane::widgets
