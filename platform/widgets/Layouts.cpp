/*
 * Builds the stack, group, spacer and reader views as nodes, and lays out the stacks, groups and
 * spacers through the shared engine. Each node's data carries a kind, an alignment and an optional
 * length. StackType serves both HStack and VStack: it flattens the children into items, puts the
 * stack's spacing between non-spacer neighbours, and hands sizing and placing to the engine,
 * lazily for the lazy kind. A ZStack sizes to its largest child and aligns each child in its
 * frame. A group stacks vertically unless it holds a single item. Custom views and environment
 * readers call their body with the environment at resolution.
 */
#include "platform/widgets/Layouts.h"

#include <algorithm>

#include "platform/widgets/LayoutEngine.h"
#include "platform/widgets/LayoutMetrics.h"
#include "platform/widgets/ViewTree.h"

namespace corvane::widgets {

namespace {

// The length has two uses. For a stack it is the spacing, read by LayoutEngine::stackSpacing; for
// a spacer it is the minimum length, read by SpacerType and itemSize. In either case, nullopt
// means the default.
NodeData stackData(NodeKind kind, Alignment alignment, std::optional<double> spacing) {
  NodeData data;
  data.kind = kind;
  data.alignment = alignment;
  data.length = spacing;
  return data;
}

// A horizontal stack places its children using only the vertical alignment, so the horizontal part
// of the alignment is always centred here.
Alignment vertical(VerticalAlignment v) {
  return {HorizontalAlignment::center, v};
}

Alignment horizontal(HorizontalAlignment h) {
  return {h, VerticalAlignment::center};
}

// The body is kept to be called at resolution with the environment. The type name goes in
// data.string; an environment reader passes an empty one.
View readerView(NodeKind kind, std::string typeName, std::function<View(const Environment&)> body) {
  auto node = std::make_shared<Node>();
  node->data.kind = kind;
  node->data.string = std::move(typeName);
  node->body = std::move(body);
  return View(std::move(node));
}

}  // namespace

HStack::HStack(std::vector<View> children)
    : HStack(VerticalAlignment::center, std::nullopt, std::move(children)) {}
HStack::HStack(VerticalAlignment alignment, std::vector<View> children)
    : HStack(alignment, std::nullopt, std::move(children)) {}
HStack::HStack(VerticalAlignment alignment, std::optional<double> spacing,
               std::vector<View> children)
    : View(make(stackData(NodeKind::hStack, vertical(alignment), spacing), std::move(children))) {}

LazyHStack::LazyHStack(std::vector<View> children)
    : LazyHStack(VerticalAlignment::center, std::nullopt, std::move(children)) {}
LazyHStack::LazyHStack(VerticalAlignment alignment, std::vector<View> children)
    : LazyHStack(alignment, std::nullopt, std::move(children)) {}
LazyHStack::LazyHStack(VerticalAlignment alignment, std::optional<double> spacing,
                       std::vector<View> children)
    : View(make(stackData(NodeKind::lazyHStack, vertical(alignment), spacing),
                std::move(children))) {}

VStack::VStack(std::vector<View> children)
    : VStack(HorizontalAlignment::center, std::nullopt, std::move(children)) {}
VStack::VStack(HorizontalAlignment alignment, std::vector<View> children)
    : VStack(alignment, std::nullopt, std::move(children)) {}
VStack::VStack(HorizontalAlignment alignment, std::optional<double> spacing,
               std::vector<View> children)
    : View(make(stackData(NodeKind::vStack, horizontal(alignment), spacing), std::move(children))) {
}

ZStack::ZStack(std::vector<View> children) : ZStack(Alignment::center, std::move(children)) {}
ZStack::ZStack(Alignment alignment, std::vector<View> children)
    : View(make(stackData(NodeKind::zStack, alignment, std::nullopt), std::move(children))) {}

Group::Group(std::vector<View> children)
    : View(make(stackData(NodeKind::group, Alignment::center, std::nullopt), std::move(children))) {
}

// With no minimum, the spacer falls back to kDefaultSpacerMinLength (8); a negative minimum is
// raised to 0 where the length is read.
Spacer::Spacer() : View(make(stackData(NodeKind::spacer, Alignment::center, std::nullopt))) {}
Spacer::Spacer(double minLength)
    : View(make(stackData(NodeKind::spacer, Alignment::center, minLength))) {}

EmptyView::EmptyView() : View() {}

EnvironmentReader::EnvironmentReader(std::function<View(const Environment&)> body)
    : View(readerView(NodeKind::environmentReader, {}, std::move(body))) {}

CustomView::CustomView(std::string typeName, std::function<View(const Environment&)> body)
    : View(readerView(NodeKind::custom, std::move(typeName), std::move(body))) {}

ui::Size StackType::sizeThatFits(ResolvedNode& node, Proposal proposal,
                                 LayoutEngine& engine) const {
  // Groups and custom views among the children are flattened into this list first. Their children
  // are then spaced and share room as this stack's own items.
  const auto list = LayoutEngine::items(node);
  return engine.stackSize(
      horizontal_ ? LayoutEngine::Axis::horizontal : LayoutEngine::Axis::vertical, list,
      LayoutEngine::spacings(list, LayoutEngine::stackSpacing(node)), proposal, lazy_);
}

void StackType::place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const {
  const auto list = LayoutEngine::items(node);
  engine.placeStack(horizontal_ ? LayoutEngine::Axis::horizontal : LayoutEngine::Axis::vertical,
                    list, LayoutEngine::spacings(list, LayoutEngine::stackSpacing(node)),
                    node.data.alignment, frame, lazy_);
}

// Every item is offered the same full proposal, and the result is the largest width and the
// largest height among them, possibly from different items.
ui::Size ZStackType::sizeThatFits(ResolvedNode& node, Proposal proposal,
                                  LayoutEngine& engine) const {
  ui::Size size;
  for (const LayoutEngine::Item& item : LayoutEngine::items(node)) {
    const ui::Size s = engine.sizeThatFits(*item.node, proposal);
    size = {std::max(size.width, s.width), std::max(size.height, s.height)};
  }
  return size;
}

void ZStackType::place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const {
  for (const LayoutEngine::Item& item : LayoutEngine::items(node)) {
    // Each item is offered the whole frame and aligned within it, so the items overlap rather than
    // sharing the space.
    engine.placeAligned(*item.node, {frame.width(), frame.height()}, node.data.alignment, frame);
  }
}

ui::Size GroupType::sizeThatFits(ResolvedNode& node, Proposal proposal,
                                 LayoutEngine& engine) const {
  const auto list = LayoutEngine::items(node);
  // A single item takes the group's proposal directly, with no spacing. The vertical axis matters
  // only when that item is a spacer, whose size is then its height alone.
  if (list.size() == 1)
    return engine.itemSize(list.front(), LayoutEngine::Axis::vertical, proposal);
  return engine.stackSize(LayoutEngine::Axis::vertical, list,
                          LayoutEngine::spacings(list, kDefaultSpacing), proposal);
}

void GroupType::place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const {
  const auto list = LayoutEngine::items(node);
  if (list.size() == 1) {
    // The lone item is given the group's whole frame as its own, without being sized again.
    engine.place(*list.front().node, frame);
  } else {
    // Several items are stacked vertically, centred, with the default spacing (6), which matches a
    // VStack built with no arguments.
    engine.placeStack(LayoutEngine::Axis::vertical, list,
                      LayoutEngine::spacings(list, kDefaultSpacing), Alignment::center, frame);
  }
}

void CustomViewType::resolveContent(ResolvedNode& resolved, const Node& node,
                                    const Environment& environment) const {
  // The body's view is resolved as the node's only child, with this node as its parent. A missing
  // body resolves a plain View instead.
  resolved.children.push_back(
      resolveSubtree(node.body ? node.body(environment) : View(), environment, &resolved));
}

// A spacer takes each side it is offered, but never less than its minimum, and a side left
// unoffered becomes the minimum. For example, with minLength 8 and an offer of {nullopt, 3}, the
// width becomes 8 and the height becomes max(3, 8) = 8.
ui::Size SpacerType::sizeThatFits(ResolvedNode& node, Proposal proposal, LayoutEngine&) const {
  const double minimum = std::max(0.0, node.data.length.value_or(kDefaultSpacerMinLength));
  return {std::max(proposal.width.value_or(minimum), minimum),
          std::max(proposal.height.value_or(minimum), minimum)};
}

std::unique_ptr<ResolvedNode> EnvironmentReaderType::resolve(const Node& node,
                                                             const Environment& environment,
                                                             ResolvedNode* parent) const {
  // The reader returns the body's subtree in its own place under the same parent, so no node of
  // its own remains in the resolved tree.
  return resolveSubtree(node.body ? node.body(environment) : View(), environment, parent);
}

}  // namespace corvane::widgets
