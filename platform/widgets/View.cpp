/*
 * Builds the description tree: every modifier makes a new shared Node that holds the view it
 * modifies as its first child, so the view it was called on is never changed and can be reused.
 * Layout modifiers store their numbers in the node's NodeData. Environment modifiers go through
 * wrapEnvironment, which stores a function that edits the Environment passed down to the wrapped
 * subtree. All padding overloads end in the EdgeInsets one.
 */
#include "platform/widgets/View.h"

#include "platform/widgets/LayoutMetrics.h"

namespace corvane::widgets {

namespace {

View wrapEnvironment(const View& view, std::function<void(Environment&)> change) {
  auto node = std::make_shared<Node>();
  node->data.kind = NodeKind::environmentModifier;
  // The modified view is the single child; the stored change applies to it and everything below
  // it.
  node->children.push_back(view);
  node->changeEnvironment = std::move(change);
  return View(std::move(node));
}

}  // namespace

// The empty view is a node with default NodeData and no children.
View::View() : node_(std::make_shared<Node>()) {}

View::View(ui::Color color) {
  auto node = std::make_shared<Node>();
  node->data.kind = NodeKind::color;
  node->data.color = color;
  node_ = std::move(node);
}

View View::make(NodeData data, std::vector<View> children) {
  auto node = std::make_shared<Node>();
  node->data = std::move(data);
  node->children = std::move(children);
  return View(std::move(node));
}

View View::frame(std::optional<double> width, std::optional<double> height,
                 Alignment alignment) const {
  NodeData data;
  data.kind = NodeKind::frame;
  data.frame.width = width;
  data.frame.height = height;
  data.frame.alignment = alignment;
  return make(std::move(data), {*this});
}

View View::frame(const FlexibleFrame& frame) const {
  NodeData data;
  data.kind = NodeKind::flexibleFrame;
  data.frame.minWidth = frame.minWidth;
  data.frame.idealWidth = frame.idealWidth;
  data.frame.maxWidth = frame.maxWidth;
  data.frame.minHeight = frame.minHeight;
  data.frame.idealHeight = frame.idealHeight;
  data.frame.maxHeight = frame.maxHeight;
  data.frame.alignment = frame.alignment;
  return make(std::move(data), {*this});
}

View View::padding() const {
  return padding(Edges::all, kDefaultPadding);
}

View View::padding(double length) const {
  return padding(Edges::all, length);
}

View View::padding(Edges edges) const {
  return padding(edges, kDefaultPadding);
}

// Edges not named keep EdgeInsets' default; for example padding(Edges::top, 8) sets only
// insets.top to 8, and leading and trailing become left and right.
View View::padding(Edges edges, double length) const {
  ui::EdgeInsets insets;
  if (contains(edges, Edges::top)) insets.top = length;
  if (contains(edges, Edges::leading)) insets.left = length;
  if (contains(edges, Edges::bottom)) insets.bottom = length;
  if (contains(edges, Edges::trailing)) insets.right = length;
  return padding(insets);
}

View View::padding(ui::EdgeInsets insets) const {
  NodeData data;
  data.kind = NodeKind::padding;
  data.insets = insets;
  return make(std::move(data), {*this});
}

View View::background(View background, Alignment alignment) const {
  NodeData data;
  data.kind = NodeKind::background;
  data.alignment = alignment;
  // Child order matters: this view is child 0 and the background child 1, so readers of the node
  // can tell content from background by position.
  return make(std::move(data), {*this, std::move(background)});
}

// Only marks the colour in the tree; ViewTree::containerBackground finds the shallowest such node
// and reports its colour.
View View::containerBackground(ui::Color color) const {
  NodeData data;
  data.kind = NodeKind::containerBackground;
  data.color = color;
  return make(std::move(data), {*this});
}

View View::foregroundColor(ui::Color color) const {
  return wrapEnvironment(*this, [color](Environment& e) { e.foregroundColor = color; });
}

View View::font(Font font) const {
  return wrapEnvironment(*this, [font](Environment& e) { e.font = font; });
}

View View::multilineTextAlignment(TextAlignment alignment) const {
  return wrapEnvironment(*this,
                         [alignment](Environment& e) { e.multilineTextAlignment = alignment; });
}

View View::lineLimit(std::optional<int> lines) const {
  return wrapEnvironment(*this, [lines](Environment& e) { e.lineLimit = lines; });
}

View View::opacity(double opacity) const {
  // NaN counts as fully opaque; anything else is kept within 0...1.
  const double value = opacity >= 0 ? (opacity <= 1 ? opacity : 1.0) : (opacity < 0 ? 0.0 : 1.0);
  // The factor multiplies what the enclosing views set, so v.opacity(0.5).opacity(0.5) leaves v at
  // 0.25. Out-of-range input is clamped first: 1.5 becomes 1.0 and -0.2 becomes 0.0.
  return wrapEnvironment(*this, [value](Environment& e) { e.opacity *= value; });
}

View View::widgetAccentable(bool accentable) const {
  return wrapEnvironment(*this, [accentable](Environment& e) { e.widgetAccentable = accentable; });
}

View View::gaugeStyle(GaugeStyle style) const {
  return wrapEnvironment(*this, [style](Environment& e) { e.gaugeStyle = style; });
}

View View::transformEnvironment(std::function<void(Environment&)> change) const {
  return wrapEnvironment(*this, std::move(change));
}

}  // namespace corvane::widgets
