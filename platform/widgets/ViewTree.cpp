/*
 * Turns a View into a ResolvedNode tree by handing each node to the type registered for its kind,
 * lays that tree out through LayoutEngine, and looks up the container background. resolve must run
 * before layout, and layout before bounds() means anything.
 */
#include "platform/widgets/ViewTree.h"

#include <deque>

#include "platform/widgets/LayoutEngine.h"
#include "platform/widgets/NodeType.h"

namespace corvane::widgets {

namespace {

// The shallowest container background (the first of them in document order).
const ResolvedNode* findContainerBackground(const ResolvedNode& root) {
  // Breadth-first: a container background nearer the root wins over any deeper one, and at equal
  // depth the earlier child wins.
  std::deque<const ResolvedNode*> queue{&root};
  while (!queue.empty()) {
    const ResolvedNode* node = queue.front();
    queue.pop_front();
    if (node->kind() == NodeKind::containerBackground) return node;
    for (const auto& child : node->children) queue.push_back(child.get());
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<ResolvedNode> resolveSubtree(const View& view, const Environment& environment,
                                             ResolvedNode* parent) {
  const Node& node = view.node();
  return NodeTypes::of(node.data.kind).resolve(node, environment, parent);
}

ViewTree ViewTree::resolve(const View& view, const Environment& environment) {
  Environment start = environment;
  // An inline accessory has room for one line.
  if (start.widgetFamily == WidgetFamily::accessoryInline && !start.lineLimit) start.lineLimit = 1;
  // The tree keeps the caller's environment; the inline line limit only reaches the nodes through
  // `start`.
  return ViewTree(resolveSubtree(view, start, nullptr), environment);
}

void ViewTree::layout(TextMeasurer& measurer, ui::Rect bounds) {
  LayoutEngine(measurer).layout(*root_, bounds);
  // Bounds and the laid-out flag change only after the engine has returned.
  bounds_ = bounds;
  laidOut_ = true;
}

std::optional<ui::Color> ViewTree::containerBackground() const {
  const ResolvedNode* node = findContainerBackground(*root_);
  if (!node) return std::nullopt;
  return node->data.color;
}

}  // namespace corvane::widgets
