#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/NodeType.h"
#include "platform/widgets/View.h"

namespace corvane::widgets {

// The containers and the space makers. A stack lays its children out along its axis, lined up
// on the other axis by its alignment, `spacing` apart (nullopt: kDefaultSpacing; no spacing
// next to a spacer). Offered a length, a stack sizes its content first: texts that read as
// numbers take their whole length where the others' minimums leave it, then the least flexible
// child first (fixed pictures and frames, then text that can wrap and bounded flexible
// frames), each offered an equal share of what is left; then the greedy children (spacers,
// frames without a maximum, colours, stacks holding any of these) share the rest equally,
// except that one whose content needs more than its share at its ideal size gets that, as far
// as it goes round. No child gets less than its minimum length (a spacer's minimum length is
// kept). Groups, custom views and environment readers inside a stack add their children to the
// stack one by one, and an empty view adds nothing (not even spacing).

class HStack : public View {
 public:
  explicit HStack(std::vector<View> children);
  HStack(VerticalAlignment alignment, std::vector<View> children);
  HStack(VerticalAlignment alignment, std::optional<double> spacing, std::vector<View> children);
};

// A horizontal stack that a scrolling container would build lazily: it gives every child its
// ideal width (spacers their minimum length) instead of sharing out the width it is offered.
class LazyHStack : public View {
 public:
  explicit LazyHStack(std::vector<View> children);
  LazyHStack(VerticalAlignment alignment, std::vector<View> children);
  LazyHStack(VerticalAlignment alignment, std::optional<double> spacing,
             std::vector<View> children);
};

class VStack : public View {
 public:
  explicit VStack(std::vector<View> children);
  VStack(HorizontalAlignment alignment, std::vector<View> children);
  VStack(HorizontalAlignment alignment, std::optional<double> spacing, std::vector<View> children);
};

// Children on top of each other, the first at the back, each offered the stack's size and
// placed by `alignment`; the stack is as large as its largest child.
class ZStack : public View {
 public:
  explicit ZStack(std::vector<View> children);
  ZStack(Alignment alignment, std::vector<View> children);
};

// Children without a layout of their own: inside a stack they become the stack's children.
// A group laid out by itself (under a frame or padding) stacks them vertically.
class Group : public View {
 public:
  explicit Group(std::vector<View> children);
};

// Flexible space along the axis of the stack it is in (both axes elsewhere).
class Spacer : public View {
 public:
  Spacer();
  explicit Spacer(double minLength);
};

// Nothing: takes no space.
class EmptyView : public View {
 public:
  EmptyView();
};

// A view made when the tree is resolved, from the environment it is resolved under.
class EnvironmentReader : public View {
 public:
  explicit EnvironmentReader(std::function<View(const Environment&)> body);
};

// A view type of the app's own with a body made from the environment. The inspector finds it
// by `typeName`; it lays out as a group of its body.
class CustomView : public View {
 public:
  CustomView(std::string typeName, std::function<View(const Environment&)> body);
};

// The containers and space makers as nodes.

// Horizontal and vertical stacks (a lazy row too): the stack rules above.
class StackType : public NodeType {
 public:
  StackType(NodeKind kind, bool horizontal, bool lazy)
      : NodeType(kind), horizontal_(horizontal), lazy_(lazy) {}
  ui::Size sizeThatFits(ResolvedNode& node, Proposal proposal, LayoutEngine& engine) const override;
  void place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const override;

 private:
  bool horizontal_;
  bool lazy_;
};

class HStackType final : public StackType {
 public:
  HStackType() : StackType(NodeKind::hStack, true, false) {}
};

class LazyHStackType final : public StackType {
 public:
  LazyHStackType() : StackType(NodeKind::lazyHStack, true, true) {}
};

class VStackType final : public StackType {
 public:
  VStackType() : StackType(NodeKind::vStack, false, false) {}
};

class ZStackType final : public NodeType {
 public:
  ZStackType() : NodeType(NodeKind::zStack) {}
  ui::Size sizeThatFits(ResolvedNode& node, Proposal proposal, LayoutEngine& engine) const override;
  void place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const override;
};

// Groups and custom views join a stack around them; by themselves they stack their children
// vertically (one child takes their whole frame).
class GroupType : public NodeType {
 public:
  GroupType() : GroupType(NodeKind::group) {}
  ui::Size sizeThatFits(ResolvedNode& node, Proposal proposal, LayoutEngine& engine) const override;
  void place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const override;

 protected:
  explicit GroupType(NodeKind kind) : NodeType(kind, InStack::children) {}
};

// A custom view holds the body it makes from the environment.
class CustomViewType final : public GroupType {
 public:
  CustomViewType() : GroupType(NodeKind::custom) {}
  void resolveContent(ResolvedNode& resolved, const Node& node,
                      const Environment& environment) const override;
};

class SpacerType final : public NodeType {
 public:
  SpacerType() : NodeType(NodeKind::spacer, InStack::spacer) {}
  ui::Size sizeThatFits(ResolvedNode& node, Proposal proposal, LayoutEngine& engine) const override;
};

class EmptyViewType final : public NodeType {
 public:
  EmptyViewType() : NodeType(NodeKind::empty, InStack::nothing) {}
};

// Resolves to the view it makes from the environment; leaves no node of its own.
class EnvironmentReaderType final : public NodeType {
 public:
  EnvironmentReaderType() : NodeType(NodeKind::environmentReader) {}
  std::unique_ptr<ResolvedNode> resolve(const Node& node, const Environment& environment,
                                        ResolvedNode* parent) const override;
};

}  // namespace corvane::widgets
