#pragma once

#include <memory>
#include <optional>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/widgets/Environment.h"
#include "platform/widgets/ResolvedNode.h"
#include "platform/widgets/TextMeasurer.h"
#include "platform/widgets/View.h"

namespace corvane::widgets {

// A view resolved under an environment: environment readers and custom views have made their
// bodies, environment modifiers have been applied to what they hold (and are gone), texts are
// translated, gauges ordered. Then `layout()` gives every node its frame. The inspector reads
// such a tree; the renderer draws it. Movable, not copyable. Main thread.
class ViewTree {
 public:
  static ViewTree resolve(const View& view, const Environment& environment);

  ViewTree(ViewTree&&) noexcept = default;
  ViewTree& operator=(ViewTree&&) noexcept = default;

  const Environment& environment() const { return environment_; }
  ResolvedNode& root() { return *root_; }
  const ResolvedNode& root() const { return *root_; }

  // Lays the tree out in `bounds`: the root is offered the bounds' size and centred in them.
  void layout(TextMeasurer& measurer, ui::Rect bounds);
  bool isLaidOut() const { return laidOut_; }
  ui::Rect bounds() const { return bounds_; }

  // The colour of the outermost container background in the tree, if any: what the host
  // paints behind the whole widget.
  std::optional<ui::Color> containerBackground() const;

 private:
  ViewTree(std::unique_ptr<ResolvedNode> root, Environment environment)
      : root_(std::move(root)), environment_(std::move(environment)) {}
  std::unique_ptr<ResolvedNode> root_;
  Environment environment_;
  bool laidOut_ = false;
  ui::Rect bounds_;
};

// Resolves `view` under `environment` as a subtree below `parent`, through its kind's type:
// how kinds resolve what they hold, and how views that make part of their content while they
// are laid out (a chart's overlay and background) resolve it.
std::unique_ptr<ResolvedNode> resolveSubtree(const View& view, const Environment& environment,
                                             ResolvedNode* parent);

}  // namespace corvane::widgets
