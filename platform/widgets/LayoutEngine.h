#pragma once

#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/widgets/ResolvedNode.h"
#include "platform/widgets/TextMeasurer.h"

namespace corvane::widgets {

// Sizes and places a resolved tree by the usual rules of a declarative layout: a parent
// offers a size (Proposal), the child chooses its own size, and the parent places the child
// within its own frame.
//
// - Text wraps to the width it is offered and drops the lines that do not fit the height
//   offered (the last line shown ends with an ellipsis); it is never wider than offered.
// - Bundle images and symbols keep their own size; resizable images, colours and shapes take
//   what they are offered.
// - A fixed frame offers its sides to its child; a flexible frame offers the size it was
//   offered, kept within its bounds, and takes that size where it has both a minimum and a
//   maximum, otherwise the child's size, stretched up to a maximum or down to a minimum
//   towards the size it was offered. Frames place their child by their alignment.
// - Padding offers less by its insets and adds them; a negative inset moves the child out
//   past the padded view's edge and makes that view smaller by as much.
// - Stacks: see Layouts.h. Depth stacks offer every child their own size.
// - Charts take what they are offered and place their plot, axis labels, background and
//   overlay inside it (Chart.h, ChartLayout.h).
//
// Each kind of node (NodeType) chooses its own size and places its own children; the engine
// keeps the sizes of the pass, and holds the rules that several kinds share (stacks, aligned
// placement).
//
// One engine per layout pass: it keeps sizes per node for the pass. Main thread.
class LayoutEngine {
 public:
  enum class Axis { horizontal, vertical };
  // A child of a stack, after groups have given up their children.
  struct Item {
    ResolvedNode* node;
    bool spacer;
  };

  explicit LayoutEngine(TextMeasurer& measurer) : measurer_(measurer) {}

  // Sizes the tree for `bounds`' size and places the root centred in `bounds`.
  void layout(ResolvedNode& root, ui::Rect bounds);

  ui::Size sizeThatFits(ResolvedNode& node, Proposal proposal);
  // Places `node` in `frame` (its chosen size) and its children inside it.
  void place(ResolvedNode& node, ui::Rect frame);

  TextMeasurer& measurer() { return measurer_; }

  // What a stack lays out of `children`, in that order: empty views drop out, groups and
  // custom views give their children instead.
  static std::vector<Item> items(const std::vector<ResolvedNode*>& children);
  static std::vector<Item> items(ResolvedNode& container);
  // The space before each item: `spacing` between two items, none beside a spacer.
  static std::vector<double> spacings(const std::vector<Item>& items, double spacing);
  // The spacing a stack asked for (`length`), or the default one.
  static double stackSpacing(const ResolvedNode& stack);

  // The stack's size for `proposal`. A lazy stack gives every item its ideal length.
  ui::Size stackSize(Axis axis, const std::vector<Item>& items, const std::vector<double>& spacing,
                     Proposal proposal, bool lazy = false);
  // An item's size in a stack along `axis`: a spacer's is its length along the axis only.
  ui::Size itemSize(const Item& item, Axis axis, Proposal proposal);
  void placeStack(Axis axis, const std::vector<Item>& items, const std::vector<double>& spacing,
                  Alignment alignment, ui::Rect frame, bool lazy = false);
  // Sizes `child` for `proposal` and places it in `frame` by `alignment`.
  void placeAligned(ResolvedNode& child, Proposal proposal, Alignment alignment, ui::Rect frame);
  // Sizes `child` for `proposal` and centres it on `centre`, kept inside `within` where it
  // fits.
  void placeCentredAt(ResolvedNode& child, Proposal proposal, ui::Point centre, ui::Rect within);

 private:
  // The sizes a stack's items take for `proposal`, in item order.
  std::vector<ui::Size> stackSizes(Axis axis, const std::vector<Item>& items,
                                   const std::vector<double>& spacing, Proposal proposal,
                                   bool lazy);
  void settleTransparentFrames(ResolvedNode& node);

  TextMeasurer& measurer_;
};

// `size` centred in `frame`.
ui::Rect centredIn(ui::Rect frame, ui::Size size);

}  // namespace corvane::widgets
