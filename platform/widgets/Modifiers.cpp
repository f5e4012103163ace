/*
 * Lays out the modifier nodes, each of which wraps its first child. sizeThatFits turns the
 * proposal into one for that child, asks the engine for the child's size and builds its own size
 * from it. place builds the child's proposal again from its frame through the same helper, so
 * sizing and placing stay in agreement. Environment modifiers leave no node at resolve time.
 */
#include "platform/widgets/Modifiers.h"

#include <algorithm>
#include <cmath>

#include "platform/widgets/LayoutEngine.h"
#include "platform/widgets/ViewTree.h"

namespace corvane::widgets {

namespace {

// A missing or infinite length is kept as it is, and the result never goes below zero: 100 shrunk
// by 30 gives 70, and 20 shrunk by 30 gives 0.
std::optional<double> shrunk(std::optional<double> length, double by) {
  if (!length || std::isinf(*length)) return length;
  return std::max(0.0, *length - by);
}

// The flexible frame's rule on one axis: the proposal kept within the bounds goes to the
// child; the frame then takes the child's size, pulled up to the minimum and out towards the
// proposal (no further than the maximum).
struct FlexAxis {
  std::optional<double> min;
  std::optional<double> ideal;
  std::optional<double> max;

  std::optional<double> childProposal(std::optional<double> proposed) const {
    // With no proposal, the ideal stands in. With neither, the child gets nullopt and picks its
    // own size. For example, with min 50 and max 120, a proposal of 200 gives 120 and one of 30
    // gives 50.
    std::optional<double> p = proposed ? proposed : ideal;
    if (!p) return p;
    double v = *p;
    if (min) v = std::max(*min, v);
    if (max) v = std::min(*max, v);
    return v;
  }
  double size(double child, std::optional<double> proposal) const {
    double result = child;
    // Traced with min 50, max 200, proposal 150 and child 40: the min step gives max(50,
    // min(40,150)) = 50, then the max step gives min(200, max(50,150)) = 150, so the frame reaches
    // out to the proposal.
    if (min) result = std::max(*min, proposal ? std::min(result, *proposal) : result);
    if (max) result = std::min(*max, proposal ? std::max(result, *proposal) : result);
    return result;
  }
};

Proposal fixedFrameProposal(const FrameSpec& f, Proposal proposal) {
  return {f.width ? f.width : proposal.width, f.height ? f.height : proposal.height};
}

Proposal flexibleFrameProposal(const FrameSpec& f, Proposal proposal) {
  return {FlexAxis{f.minWidth, f.idealWidth, f.maxWidth}.childProposal(proposal.width),
          FlexAxis{f.minHeight, f.idealHeight, f.maxHeight}.childProposal(proposal.height)};
}

Proposal paddedProposal(const ui::EdgeInsets& e, Proposal proposal) {
  return {shrunk(proposal.width, e.left + e.right), shrunk(proposal.height, e.top + e.bottom)};
}

}  // namespace

ui::Size WrapperType::sizeThatFits(ResolvedNode& node, Proposal proposal,
                                   LayoutEngine& engine) const {
  return engine.sizeThatFits(*node.children.front(), proposal);
}

void WrapperType::place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const {
  engine.place(*node.children.front(), frame);
}

ui::Size FrameType::sizeThatFits(ResolvedNode& node, Proposal proposal,
                                 LayoutEngine& engine) const {
  const FrameSpec& f = node.data.frame;
  const ui::Size c = engine.sizeThatFits(*node.children.front(), fixedFrameProposal(f, proposal));
  // A fixed side is taken whatever the child chose; only sides that are not fixed follow the
  // child.
  return {f.width.value_or(c.width), f.height.value_or(c.height)};
}

void FrameType::place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const {
  const FrameSpec& f = node.data.frame;
  engine.placeAligned(*node.children.front(),
                      fixedFrameProposal(f, {frame.width(), frame.height()}), f.alignment, frame);
}

ui::Size FlexibleFrameType::sizeThatFits(ResolvedNode& node, Proposal proposal,
                                         LayoutEngine& engine) const {
  const FrameSpec& f = node.data.frame;
  const Proposal p = flexibleFrameProposal(f, proposal);
  const ui::Size c = engine.sizeThatFits(*node.children.front(), p);
  return {FlexAxis{f.minWidth, f.idealWidth, f.maxWidth}.size(c.width, p.width),
          FlexAxis{f.minHeight, f.idealHeight, f.maxHeight}.size(c.height, p.height)};
}

void FlexibleFrameType::place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const {
  const FrameSpec& f = node.data.frame;
  engine.placeAligned(*node.children.front(),
                      flexibleFrameProposal(f, {frame.width(), frame.height()}), f.alignment,
                      frame);
}

ui::Size PaddingType::sizeThatFits(ResolvedNode& node, Proposal proposal,
                                   LayoutEngine& engine) const {
  const ui::EdgeInsets& e = node.data.insets;
  const ui::Size child = engine.sizeThatFits(*node.children.front(), paddedProposal(e, proposal));
  // The insets are added back in full even when shrunk clamped the child's proposal to zero, so a
  // proposal narrower than the insets gives a wider size.
  return {child.width + e.left + e.right, child.height + e.top + e.bottom};
}

void PaddingType::place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const {
  const ui::EdgeInsets& e = node.data.insets;
  ResolvedNode& child = *node.children.front();
  // The child is measured again against the frame less the insets and placed at that measured
  // size, offset by the left and top insets; it is not stretched to fill the frame.
  const ui::Size s = engine.sizeThatFits(child, paddedProposal(e, {frame.width(), frame.height()}));
  engine.place(child, ui::Rect::make(frame.x() + e.left, frame.y() + e.top, s.width, s.height));
}

void BackgroundType::place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const {
  engine.place(*node.children[0], frame);
  // The content takes the whole frame. The background is proposed exactly that size and aligned
  // inside it, so it follows the content's size.
  engine.placeAligned(*node.children[1], {frame.width(), frame.height()}, node.data.alignment,
                      frame);
}

void BackgroundType::paint(const ResolvedNode& node, NodePainter& painter) const {
  // The background goes behind the content.
  painter.paintChild(*node.children[1]);
  painter.paintChild(*node.children[0]);
}

std::unique_ptr<ResolvedNode> EnvironmentModifierType::resolve(const Node& node,
                                                               const Environment& environment,
                                                               ResolvedNode* parent) const {
  Environment changed = environment;
  // The closure edits a copy, so siblings keep the parent's environment. The child is resolved
  // straight under `parent`, which leaves this node out of the resolved tree.
  if (node.changeEnvironment) node.changeEnvironment(changed);
  return resolveSubtree(node.children.front(), changed, parent);
}

}  // namespace corvane::widgets
