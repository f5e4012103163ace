/*
 * Builds the label and accessory-background views and gives each its layout. A Label node holds
 * its title and its icon as children, in that order. LabelType sizes and places them through the
 * engine's shared stack rules: a horizontal row with the icon first and kLabelSpacing between
 * them. The accessory background has no children; it takes the shape size for its proposal and
 * draws through the painter's accessory backdrop.
 */
#include "platform/widgets/Label.h"

#include "platform/widgets/LayoutEngine.h"
#include "platform/widgets/LayoutMetrics.h"
#include "platform/widgets/Shapes.h"

namespace corvane::widgets {

namespace {

NodeData kindOnly(NodeKind kind) {
  NodeData data;
  data.kind = kind;
  return data;
}

// The icon comes first.
std::vector<LayoutEngine::Item> iconAndTitle(ResolvedNode& label) {
  // The constructor stores the title first and the icon second, so the indices are swapped here.
  // Sizing and placing both use this list, so the row they measure is the row they place.
  return LayoutEngine::items({label.children[1].get(), label.children[0].get()});
}

}  // namespace

Label::Label(View title, View icon)
    : View(make(kindOnly(NodeKind::label), {std::move(title), std::move(icon)})) {}

AccessoryWidgetBackground::AccessoryWidgetBackground()
    : View(make(kindOnly(NodeKind::accessoryWidgetBackground))) {}

ui::Size LabelType::sizeThatFits(ResolvedNode& node, Proposal proposal,
                                 LayoutEngine& engine) const {
  const auto list = iconAndTitle(node);
  return engine.stackSize(LayoutEngine::Axis::horizontal, list,
                          LayoutEngine::spacings(list, kLabelSpacing), proposal);
}

void LabelType::place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const {
  const auto list = iconAndTitle(node);
  engine.placeStack(LayoutEngine::Axis::horizontal, list,
                    LayoutEngine::spacings(list, kLabelSpacing), node.data.alignment, frame);
}

ui::Size AccessoryWidgetBackgroundType::sizeThatFits(ResolvedNode&, Proposal proposal,
                                                     LayoutEngine&) const {
  return shapeSize(proposal);
}

void AccessoryWidgetBackgroundType::paint(const ResolvedNode& node, NodePainter& painter) const {
  painter.accessoryBackdrop(node);
}

}  // namespace corvane::widgets
