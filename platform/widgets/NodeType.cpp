#include "platform/widgets/NodeType.h"

#include <string>
#include <unordered_map>

#include "platform/base/Check.h"
#include "platform/widgets/PlatformNodeKinds.h"
#include "platform/widgets/ViewTree.h"

namespace corvane::widgets {

namespace {

Font defaultFont(const Environment& environment) {
  if (environment.font) return *environment.font;
  return environment.widgetFamily == WidgetFamily::accessoryInline ? Font::inlineAccessory()
                                                                   : Font::body();
}

// Keyed by the kind's name, which lives as long as the type that holds it.
using Registry = std::unordered_map<std::string_view, std::unique_ptr<const NodeType>>;

Registry& registry() {
  static Registry registry;
  // The platform's kinds register through `NodeTypes::add`, which comes back here: the flag
  // is set first so that they find the registry as it is.
  static bool platformKindsAdded = false;
  if (!platformKindsAdded) {
    platformKindsAdded = true;
    addPlatformNodeKinds();
  }
  return registry;
}

}  // namespace

std::unique_ptr<ResolvedNode> NodeType::resolve(const Node& node, const Environment& environment,
                                                ResolvedNode* parent) const {
  auto resolved = std::make_unique<ResolvedNode>();
  resolved->data = node.data;
  resolved->type = this;
  resolved->parent = parent;
  resolved->foregroundColor = environment.foregroundColor.value_or(primaryColor());
  resolved->opacity = environment.opacity;
  resolved->accentable = environment.widgetAccentable;
  resolved->family = environment.widgetFamily;
  resolved->font = defaultFont(environment);
  resolveContent(*resolved, node, environment);
  return resolved;
}

void NodeType::resolveContent(ResolvedNode& resolved, const Node& node,
                              const Environment& environment) const {
  resolveChildren(resolved, node, environment);
}

void NodeType::resolveChildren(ResolvedNode& resolved, const Node& node,
                               const Environment& environment) {
  for (const View& child : node.children) {
    resolved.children.push_back(resolveSubtree(child, environment, &resolved));
  }
}

ui::Size NodeType::sizeThatFits(ResolvedNode&, Proposal, LayoutEngine&) const {
  return {};
}

void NodeType::place(ResolvedNode&, ui::Rect, LayoutEngine&) const {}

void NodeType::paint(const ResolvedNode& node, NodePainter& painter) const {
  for (const auto& child : node.children) painter.paintChild(*child);
}

void NodeTypes::add(std::unique_ptr<const NodeType> type) {
  CORVANE_CHECK(type != nullptr, "a node type to register");
  Registry& types = registry();
  // The key views the name held by the type it maps to, so a replaced type goes with its key.
  types.erase(type->kind().name());
  const std::string_view name = type->kind().name();
  types.emplace(name, std::move(type));
}

const NodeType& NodeTypes::of(NodeKind kind) {
  const Registry& types = registry();
  const auto found = types.find(kind.name());
  CORVANE_CHECK(found != types.end(), "no node type is registered for this view's kind");
  return *found->second;
}

bool NodeTypes::contains(NodeKind kind) {
  return registry().contains(kind.name());
}

}  // namespace corvane::widgets
