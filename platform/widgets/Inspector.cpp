/*
 * Reads a resolved tree for tests. InspectedNode wraps a raw ResolvedNode pointer and answers from
 * its fields. Every search builds on findAll, a depth-first walk that tests a node before its
 * children, in child order. The find helpers filter by kind and one property and keep the first
 * match, after collecting the whole subtree. Inspector owns the ViewTree the handles point into:
 * resolved from a view, laid out as well, or taken whole.
 */
#include "platform/widgets/Inspector.h"

#include "platform/base/Check.h"
#include "platform/widgets/SymbolCatalog.h"

namespace corvane::widgets {

std::string InspectedNode::typeName() const {
  // A custom node keeps its type name in data.string; every other kind answers with its kind's
  // name.
  if (kind() == NodeKind::custom) return node_->data.string;
  return std::string(kind().name());
}

std::optional<InspectedNode> InspectedNode::axisLabel(const ResolvedAxisMark& mark) const {
  // A mark without a label, or whose index is past the children, has no label node.
  if (!mark.label || *mark.label >= node_->children.size()) return std::nullopt;
  return InspectedNode(node_->children[*mark.label].get());
}

std::string InspectedNode::localizationKey() const {
  // A text that was not localised answers an empty string, not its shown text.
  return node_->data.localized ? node_->data.string : std::string();
}

bool InspectedNode::hasPicture() const {
  if (kind() == NodeKind::symbol) return SymbolCatalog::contains(node_->data.string);
  if (kind() != NodeKind::image) return false;
  // A platform image has a picture only when its pointer is set; a named image asks
  // ui::Image::named.
  if (node_->data.platformImage) return node_->data.image != nullptr;
  return ui::Image::named(node_->data.string) != nullptr;
}

std::optional<double> InspectedNode::spacerMinLength() const {
  if (kind() != NodeKind::spacer) return std::nullopt;
  // Only spacers answer here; spacing() reads the same field for any kind.
  return node_->data.length;
}

Alignment InspectedNode::alignment() const {
  // Frames keep their alignment in the FrameSpec, other nodes in data.alignment.
  if (kind() == NodeKind::frame || kind() == NodeKind::flexibleFrame) {
    return node_->data.frame.alignment;
  }
  return node_->data.alignment;
}

std::vector<InspectedNode> InspectedNode::children() const {
  std::vector<InspectedNode> out;
  for (const auto& child : node_->children) out.push_back(InspectedNode(child.get()));
  return out;
}

InspectedNode InspectedNode::child(std::size_t index) const {
  // The precondition is index < childCount(); the gauge label accessors rely on it for indices 0
  // to 3.
  CORVANE_CHECK(index < node_->children.size(), "the inspected node has no child at that index");
  return InspectedNode(node_->children[index].get());
}

std::optional<InspectedNode> InspectedNode::parent() const {
  if (!node_->parent) return std::nullopt;
  return InspectedNode(node_->parent);
}

std::vector<InspectedNode> InspectedNode::findAll(
    const std::function<bool(const InspectedNode&)>& match) const {
  std::vector<InspectedNode> out;
  // A generic lambda that takes itself as its first argument, so it can recurse. It tests a node
  // before its children, which gives the order the views were written in.
  auto walk = [&](auto& self, const ResolvedNode* node) -> void {
    const InspectedNode handle(node);
    if (match(handle)) out.push_back(handle);
    for (const auto& child : node->children) self(self, child.get());
  };
  walk(walk, node_);
  return out;
}

std::vector<InspectedNode> InspectedNode::findAll(NodeKind kind) const {
  return findAll([kind](const InspectedNode& n) { return n.kind() == kind; });
}

std::optional<InspectedNode> InspectedNode::find(NodeKind kind) const {
  auto all = findAll(kind);
  if (all.empty()) return std::nullopt;
  return all.front();
}

namespace {

std::optional<InspectedNode> first(std::vector<InspectedNode> nodes) {
  if (nodes.empty()) return std::nullopt;
  return nodes.front();
}

}  // namespace

std::optional<InspectedNode> InspectedNode::findText(std::string_view shown) const {
  return first(findAll(
      [shown](const InspectedNode& n) { return n.kind() == NodeKind::text && n.text() == shown; }));
}

std::optional<InspectedNode> InspectedNode::findImage(std::string_view name) const {
  return first(findAll([name](const InspectedNode& n) {
    return n.kind() == NodeKind::image && n.imageName() == name;
  }));
}

std::optional<InspectedNode> InspectedNode::findSymbol(std::string_view name) const {
  return first(findAll([name](const InspectedNode& n) {
    return n.kind() == NodeKind::symbol && n.symbolName() == name;
  }));
}

std::optional<InspectedNode> InspectedNode::findCustom(std::string_view typeName) const {
  return first(findAll([typeName](const InspectedNode& n) {
    return n.kind() == NodeKind::custom && n.typeName() == typeName;
  }));
}

std::vector<InspectedNode> InspectedNode::findTexts(const Font& font) const {
  return findAll(
      [&font](const InspectedNode& n) { return n.kind() == NodeKind::text && n.font() == font; });
}

std::vector<std::string> InspectedNode::texts() const {
  std::vector<std::string> out;
  for (const auto& node : findAll(NodeKind::text)) out.push_back(node.text());
  return out;
}

std::optional<InspectedNode> InspectedNode::ancestor(NodeKind kind) const {
  // Starts at the parent, so a node is never its own ancestor.
  for (const ResolvedNode* p = node_->parent; p; p = p->parent) {
    if (p->kind() == kind) return InspectedNode(p);
  }
  return std::nullopt;
}

Inspector::Inspector(const View& view, const Environment& environment)
    : tree_(ViewTree::resolve(view, environment)) {}

// Lays out right after resolving, so frames and laidOut are set; the other constructors leave the
// tree as it is.
Inspector::Inspector(const View& view, const Environment& environment, TextMeasurer& measurer,
                     ui::Rect bounds)
    : tree_(ViewTree::resolve(view, environment)) {
  tree_.layout(measurer, bounds);
}

Inspector::Inspector(ViewTree tree) : tree_(std::move(tree)) {}

}  // namespace corvane::widgets
