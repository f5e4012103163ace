#pragma once

#include "platform/widgets/NodeType.h"

namespace corvane::widgets {

// The nodes the view modifiers make (View.h): each wraps the view it modifies, its first child.

// Takes its child's size and gives the child its whole frame: the base of the modifiers that
// change no layout.
class WrapperType : public NodeType {
 public:
  explicit WrapperType(NodeKind kind) : NodeType(kind) {}
  ui::Size sizeThatFits(ResolvedNode& node, Proposal proposal, LayoutEngine& engine) const override;
  void place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const override;
};

// A frame of fixed sides offers them to its child (the proposal where a side is not fixed) and
// takes them; the child is placed by the frame's alignment.
class FrameType final : public NodeType {
 public:
  FrameType() : NodeType(NodeKind::frame) {}
  ui::Size sizeThatFits(ResolvedNode& node, Proposal proposal, LayoutEngine& engine) const override;
  void place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const override;
};

// A flexible frame offers the proposal kept within its bounds, then takes the child's size
// pulled up to its minimum and out towards the proposal, no further than its maximum.
class FlexibleFrameType final : public NodeType {
 public:
  FlexibleFrameType() : NodeType(NodeKind::flexibleFrame) {}
  ui::Size sizeThatFits(ResolvedNode& node, Proposal proposal, LayoutEngine& engine) const override;
  void place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const override;
};

// Offers less by its insets and adds them; a negative inset moves the child out past the
// padded view's edge.
class PaddingType final : public NodeType {
 public:
  PaddingType() : NodeType(NodeKind::padding) {}
  ui::Size sizeThatFits(ResolvedNode& node, Proposal proposal, LayoutEngine& engine) const override;
  void place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const override;
};

// The content (first child) with a view behind it (second child) sized to the content and
// placed by the alignment.
class BackgroundType final : public WrapperType {
 public:
  BackgroundType() : WrapperType(NodeKind::background) {}
  void place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const override;
  void paint(const ResolvedNode& node, NodePainter& painter) const override;
};

// Marks the colour the host paints behind the whole widget; lays out as its content.
class ContainerBackgroundType final : public WrapperType {
 public:
  ContainerBackgroundType() : WrapperType(NodeKind::containerBackground) {}
};

// Resolves its content under the changed environment; leaves no node of its own.
class EnvironmentModifierType final : public NodeType {
 public:
  EnvironmentModifierType() : NodeType(NodeKind::environmentModifier) {}
  std::unique_ptr<ResolvedNode> resolve(const Node& node, const Environment& environment,
                                        ResolvedNode* parent) const override;
};

}  // namespace corvane::widgets
