#pragma once

#include <memory>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/widgets/Environment.h"
#include "platform/widgets/Node.h"
#include "platform/widgets/ResolvedNode.h"

namespace corvane::widgets {

class LayoutEngine;

// What a node kind may draw with. The renderer implements it; a kind's `paint` says what to
// draw and in which order, the painter knows how (pixel snapping, whole-multiple pictures,
// which leaves the current pass paints). Every call paints nothing for a node not laid out.
class NodePainter {
 public:
  virtual ~NodePainter() = default;

  // The node and what it holds, through its own kind.
  virtual void paintChild(const ResolvedNode& node) = 0;

  // Leaves: each is skipped when the pass leaves the node out.
  virtual void text(const ResolvedNode& node) = 0;
  virtual void picture(const ResolvedNode& node, const std::shared_ptr<const ui::Image>& picture,
                       bool templated) = 0;
  virtual void fillRect(const ResolvedNode& node, ui::Color color) = 0;
  virtual void fillRoundedRect(const ResolvedNode& node, ui::Color color, double radius) = 0;
  // The accessory widget's translucent backdrop.
  virtual void accessoryBackdrop(const ResolvedNode& node) = 0;
  // A gauge's ring or bar (not its labels).
  virtual void gaugeTrack(const ResolvedNode& node) = 0;
  // A chart's grid lines, marks and ticks (not its labels, background or overlay).
  virtual void chartPlot(const ResolvedNode& node) = 0;
};

// How one kind of node behaves: how it is resolved under an environment, the size it takes
// for a proposal, where it places its children, and how it is drawn. One instance per kind,
// kept by NodeTypes for the life of the program; stateless, so any number of trees share it.
// Main thread (as trees are).
class NodeType {
 public:
  // What a stack makes of a node of this kind among its children.
  enum class InStack {
    item,      // one child of the stack
    spacer,    // flexible space along the stack's axis, no spacing beside it
    nothing,   // no child at all, not even spacing
    children,  // its children join the stack one by one (it has no layout of its own)
  };

  explicit NodeType(NodeKind kind, InStack inStack = InStack::item)
      : kind_(kind), inStack_(inStack) {}
  virtual ~NodeType() = default;
  NodeType(const NodeType&) = delete;
  NodeType& operator=(const NodeType&) = delete;

  NodeKind kind() const { return kind_; }
  InStack inStack() const { return inStack_; }

  // The resolved node of `node` below `parent`. By default: a node with the environment's
  // drawing values, then `resolveContent`. Kinds that leave no node of their own (environment
  // modifiers and readers) resolve to what they hold.
  virtual std::unique_ptr<ResolvedNode> resolve(const Node& node, const Environment& environment,
                                                ResolvedNode* parent) const;
  // Fills in what the kind takes from the environment. By default resolves the children under
  // the same environment.
  virtual void resolveContent(ResolvedNode& resolved, const Node& node,
                              const Environment& environment) const;

  // The size the node chooses when offered `proposal` (finite, non-negative sizes are asked
  // for through the engine, which caches them). By default none.
  virtual ui::Size sizeThatFits(ResolvedNode& node, Proposal proposal, LayoutEngine& engine) const;
  // Places the node's children once the node has its frame. By default places none.
  virtual void place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const;

  // By default paints the children in order, the first at the back.
  virtual void paint(const ResolvedNode& node, NodePainter& painter) const;

 protected:
  // Resolves every child of `node` under `environment` below `resolved`.
  static void resolveChildren(ResolvedNode& resolved, const Node& node,
                              const Environment& environment);

 private:
  NodeKind kind_;
  InStack inStack_;
};

// The registry of node kinds: the platform's own (registered on first use), and any added
// with `add`. A view whose kind has no type here stops the program when it is resolved.
// Register at start-up, before trees are resolved. Main thread.
class NodeTypes {
 public:
  // Registers `T`, a default-constructible NodeType; a kind already registered is replaced.
  template <class T>
  static void add() {
    add(std::make_unique<const T>());
  }
  static void add(std::unique_ptr<const NodeType> type);

  static const NodeType& of(NodeKind kind);
  static bool contains(NodeKind kind);
};

}  // namespace corvane::widgets
