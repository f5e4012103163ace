/*
 * Builds, sizes, places and paints a gauge node. Its four children are, in order, the label, the
 * current value, the minimum label and the maximum label, and every later step finds them by that
 * index. Resolving stores the gauge value and the style, then resolves each child under an
 * environment chosen for its role. Sizing and placing branch on the stored style: a square ring
 * for accessoryCircular, otherwise a header row above a bar.
 */
#include "platform/widgets/Gauge.h"

#include <algorithm>
#include <cmath>

#include "platform/widgets/LayoutEngine.h"
#include "platform/widgets/LayoutMetrics.h"
#include "platform/widgets/ViewTree.h"

namespace corvane::widgets {

Gauge::Gauge(double value, double lower, double upper, GaugeLabels labels)
    : View([&] {
        NodeData data;
        data.kind = NodeKind::gauge;
        data.gauge = {value, lower, upper};
        // This order fixes the roles 0 to 3 that labelEnvironment and place read.
        return make(std::move(data),
                    {std::move(labels.label), std::move(labels.currentValueLabel),
                     std::move(labels.minimumValueLabel), std::move(labels.maximumValueLabel)});
      }()) {}

namespace {

double finiteOr(std::optional<double> length, double fallback) {
  // A length that is missing or not finite takes the fallback; a negative length becomes 0.
  return length && std::isfinite(*length) ? std::max(0.0, *length) : fallback;
}

// The accessory circular gauge writes its labels in sizes of its own (a text's own font still
// wins): the value large in the ring, the rest small.
Environment labelEnvironment(const Environment& environment, std::size_t role) {
  Environment e = environment;
  if (environment.gaugeStyle == GaugeStyle::accessoryCircular) {
    // Role 1 is the current value, written large inside the ring.
    e.font = role == 1 ? Font::system(20) : Font::system(11);
  }
  // In both styles each label is held to one line.
  e.lineLimit = 1;
  return e;
}

}  // namespace

void GaugeType::resolveContent(ResolvedNode& resolved, const Node& node,
                               const Environment& environment) const {
  const GaugeSpec& g = node.data.gauge;
  resolved.gaugeValue = GaugeValue::make(g.value, g.lower, g.upper);
  resolved.gaugeStyle = environment.gaugeStyle;
  for (std::size_t i = 0; i < node.children.size(); ++i) {
    resolved.children.push_back(
        resolveSubtree(node.children[i], labelEnvironment(environment, i), &resolved));
  }
}

ui::Size GaugeType::sizeThatFits(ResolvedNode& node, Proposal proposal,
                                 LayoutEngine& engine) const {
  if (node.gaugeStyle == GaugeStyle::accessoryCircular) {
    // The side is the smaller of the two proposed lengths, each taking the ideal side when it is
    // not proposed, so the gauge is always square.
    const double side = std::min(finiteOr(proposal.width, kCircularGaugeIdealSide),
                                 finiteOr(proposal.height, kCircularGaugeIdealSide));
    return {side, side};
  }
  // A bar under a row of the label and the current value, the end labels beside the bar.
  auto ideal = [&](std::size_t role) { return engine.sizeThatFits(*node.children[role], {}); };
  const ui::Size label = ideal(0), current = ideal(1), low = ideal(2), high = ideal(3);
  const double top = std::max(label.height, current.height);
  const double bar = std::max({kLinearGaugeBarHeight, low.height, high.height});
  // Without a proposed width, the gauge asks for both end labels, two spacings and ten symbol
  // grids for the bar.
  const double width =
      finiteOr(proposal.width, low.width + high.width + 2 * kDefaultSpacing + 10 * kSymbolGrid);
  // The spacing is added only when the top row has height, so a gauge with no label or value is
  // just its bar.
  return {width, top + (top > 0 ? kLabelSpacing : 0) + bar};
}

void GaugeType::place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const {
  ResolvedNode& label = *node.children[0];
  ResolvedNode& current = *node.children[1];
  ResolvedNode& low = *node.children[2];
  ResolvedNode& high = *node.children[3];
  if (node.gaugeStyle == GaugeStyle::accessoryCircular) {
    const double side = std::min(frame.width(), frame.height());
    const ui::Rect box = centredIn(frame, {side, side});
    // The ring is a rounded share of the side, and at least 2 points thick.
    const double ring = std::max(2.0, std::round(side * kCircularGaugeRingShare));
    const double inner = std::max(0.0, side - 2 * ring);
    // The current value is centred in the ring's hole, within 85% of its width and 70% of its
    // height.
    engine.placeCentredAt(current, {inner * 0.85, inner * 0.7}, {box.midX(), box.midY()}, box);
    // With no end labels, the label takes the ring's opening near the bottom instead.
    if (low.kind() == NodeKind::empty && high.kind() == NodeKind::empty) {
      engine.placeCentredAt(label, {side * 0.4, ring * 3}, {box.midX(), box.maxY() - ring * 1.2},
                            box);
    } else {
      // The end labels stand in the ring's opening, each inside its end of the ring and clear
      // of the marker resting on that end.
      const double radius = side / 2 - ring / 2;
      const double reach = ring / 2 + kCircularGaugeMarkerOverhang + kCircularGaugeEndLabelGap;
      const double endX = radius * std::cos(kCircularGaugeRingStart);
      const double endY = box.midY() + radius * std::sin(kCircularGaugeRingStart);
      // room spans from just inside the ring's end to the centre line, so the low label, offered
      // that width, ends by the centre if it keeps to the offer; it is 0 when the ring leaves no
      // such gap.
      const double room = std::max(0.0, -endX - reach);
      const Proposal offer{room, side * 0.25};
      const ui::Size lowSize = engine.sizeThatFits(low, offer),
                     highSize = engine.sizeThatFits(high, offer);
      engine.place(low, ui::Rect::make(box.midX() + endX + reach, endY - lowSize.height / 2,
                                       lowSize.width, lowSize.height));
      // The high label mirrors the low one about the centre line, measured from its right edge.
      engine.place(high,
                   ui::Rect::make(box.midX() - endX - reach - highSize.width,
                                  endY - highSize.height / 2, highSize.width, highSize.height));
    }
    return;
  }
  const ui::Size labelSize = engine.sizeThatFits(label, {}),
                 currentSize = engine.sizeThatFits(current, {});
  const double top = std::max(labelSize.height, currentSize.height);
  // The label sits at the top-left and the current value at the top-right, both at their ideal
  // sizes.
  engine.place(label, ui::Rect::make(frame.x(), frame.y(), labelSize.width, labelSize.height));
  engine.place(current, ui::Rect::make(frame.maxX() - currentSize.width, frame.y(),
                                       currentSize.width, currentSize.height));
  // The bar row takes all the height under the header; the end labels keep to its leading and
  // trailing edges.
  const double barTop = frame.y() + top + (top > 0 ? kLabelSpacing : 0);
  const ui::Rect barRow = ui::Rect::make(frame.x(), barTop, frame.width(), frame.maxY() - barTop);
  engine.placeAligned(low, {}, Alignment::leading, barRow);
  engine.placeAligned(high, {}, Alignment::trailing, barRow);
}
void GaugeType::paint(const ResolvedNode& node, NodePainter& painter) const {
  // The track is drawn before the base painting, so whatever that draws lies over it.
  painter.gaugeTrack(node);
  NodeType::paint(node, painter);
}

}  // namespace corvane::widgets
