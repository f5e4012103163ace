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
// One engine per layout pass: it keeps sizes per node for the pass. Main thread.
class LayoutEngine {
 public:
  explicit LayoutEngine(TextMeasurer& measurer) : measurer_(measurer) {}

  // Sizes the tree for `bounds`' size and places the root centred in `bounds`.
  void layout(ResolvedNode& root, ui::Rect bounds);

  ui::Size sizeThatFits(ResolvedNode& node, Proposal proposal);
  // Places `node` in `frame` (its chosen size) and its children inside it.
  void place(ResolvedNode& node, ui::Rect frame);

 private:
  enum class Axis { horizontal, vertical };
  struct Item {
    ResolvedNode* node;
    bool spacer;
  };

  ui::Size computeSize(ResolvedNode& node, Proposal proposal);
  ui::Size textSize(ResolvedNode& node, Proposal proposal, int* lines);
  ui::Size frameSize(ResolvedNode& node, Proposal proposal, Proposal* childProposal);
  ui::Size gaugeSize(ResolvedNode& node, Proposal proposal);

  std::vector<Item> items(ResolvedNode& container);
  std::vector<double> spacings(const ResolvedNode& stack, const std::vector<Item>& items) const;
  // The sizes a stack's items take for `proposal`, in item order.
  // A lazy stack gives every item its ideal length.
  std::vector<ui::Size> stackSizes(Axis axis, const std::vector<Item>& items,
                                   const std::vector<double>& spacing, Proposal proposal,
                                   bool lazy = false);
  ui::Size stackSize(Axis axis, const std::vector<Item>& items, const std::vector<double>& spacing,
                     Proposal proposal, bool lazy = false);
  void placeStack(Axis axis, const std::vector<Item>& items, const std::vector<double>& spacing,
                  Alignment alignment, ui::Rect frame, bool lazy = false);
  ui::Size itemSize(const Item& item, Axis axis, Proposal proposal);
  void placeGauge(ResolvedNode& node, ui::Rect frame);
  void placeZStack(const std::vector<Item>& items, Alignment alignment, ui::Rect frame);
  void placeAligned(ResolvedNode& child, Proposal proposal, Alignment alignment, ui::Rect frame);
  void placeCentredAt(ResolvedNode& child, Proposal proposal, ui::Point centre, ui::Rect within);
  void settleTransparentFrames(ResolvedNode& node);

  TextMeasurer& measurer_;
};

}  // namespace corvane::widgets
