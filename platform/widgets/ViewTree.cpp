#include "platform/widgets/ViewTree.h"

#include <deque>

#include "platform/foundation/Bundle.h"
#include "platform/widgets/ChartLayout.h"
#include "platform/widgets/LayoutEngine.h"
#include "platform/widgets/Text.h"

namespace corvane::widgets {

namespace {

Font defaultFont(const Environment& environment) {
  if (environment.font) return *environment.font;
  return environment.widgetFamily == WidgetFamily::accessoryInline ? Font::inlineAccessory()
                                                                   : Font::body();
}

std::string shownText(const NodeData& data, const Environment& environment) {
  if (!data.localized) return data.string;
  const auto& bundle = foundation::Bundle::main();
  std::string translation = environment.locale.empty()
                                ? bundle.localizedString(data.string)
                                : bundle.localizedString(data.string, environment.locale);
  if (data.argument) return substituteIntegerArgument(translation, *data.argument);
  return translation;
}

// The accessory circular gauge writes its labels in sizes of its own (a text's own font still
// wins): the value large in the ring, the rest small.
Environment gaugeLabelEnvironment(const Environment& environment, std::size_t role) {
  Environment e = environment;
  if (environment.gaugeStyle == GaugeStyle::accessoryCircular) {
    e.font = role == 1 ? Font::system(20) : Font::system(11);
  }
  e.lineLimit = 1;
  return e;
}

std::unique_ptr<ResolvedNode> resolveNode(const View& view, const Environment& environment,
                                          ResolvedNode* parent);

void resolveChildren(ResolvedNode& resolved, const Node& node, const Environment& environment) {
  for (std::size_t i = 0; i < node.children.size(); ++i) {
    const Environment& e =
        resolved.kind() == NodeKind::gauge ? gaugeLabelEnvironment(environment, i) : environment;
    resolved.children.push_back(resolveNode(node.children[i], e, &resolved));
  }
}

std::unique_ptr<ResolvedNode> resolveNode(const View& view, const Environment& environment,
                                          ResolvedNode* parent) {
  const Node& node = view.node();
  switch (node.data.kind) {
    case NodeKind::environmentModifier: {
      Environment changed = environment;
      if (node.changeEnvironment) node.changeEnvironment(changed);
      return resolveNode(node.children.front(), changed, parent);
    }
    case NodeKind::environmentReader:
      return resolveNode(node.body ? node.body(environment) : View(), environment, parent);
    default:
      break;
  }

  auto resolved = std::make_unique<ResolvedNode>();
  resolved->data = node.data;
  resolved->parent = parent;
  resolved->foregroundColor = environment.foregroundColor.value_or(primaryColor());
  resolved->opacity = environment.opacity;
  resolved->accentable = environment.widgetAccentable;
  resolved->family = environment.widgetFamily;
  resolved->font = defaultFont(environment);

  switch (node.data.kind) {
    case NodeKind::text:
      resolved->text = shownText(node.data, environment);
      if (node.data.font) resolved->font = *node.data.font;
      resolved->textAlignment = environment.multilineTextAlignment;
      resolved->lineLimit = environment.lineLimit;
      break;
    case NodeKind::custom:
      resolved->children.push_back(
          resolveNode(node.body ? node.body(environment) : View(), environment, resolved.get()));
      break;
    case NodeKind::chart:
      resolveChart(*resolved, environment);
      break;
    case NodeKind::gauge: {
      const GaugeSpec& g = node.data.gauge;
      resolved->gaugeValue = GaugeValue::make(g.value, g.lower, g.upper);
      resolved->gaugeStyle = environment.gaugeStyle;
      resolveChildren(*resolved, node, environment);
      break;
    }
    default:
      resolveChildren(*resolved, node, environment);
      break;
  }
  return resolved;
}

// The shallowest container background (the first of them in document order).
const ResolvedNode* findContainerBackground(const ResolvedNode& root) {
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
  return resolveNode(view, environment, parent);
}

ViewTree ViewTree::resolve(const View& view, const Environment& environment) {
  Environment start = environment;
  // An inline accessory has room for one line.
  if (start.widgetFamily == WidgetFamily::accessoryInline && !start.lineLimit) start.lineLimit = 1;
  return ViewTree(resolveNode(view, start, nullptr), environment);
}

void ViewTree::layout(TextMeasurer& measurer, ui::Rect bounds) {
  LayoutEngine(measurer).layout(*root_, bounds);
  bounds_ = bounds;
  laidOut_ = true;
}

std::optional<ui::Color> ViewTree::containerBackground() const {
  const ResolvedNode* node = findContainerBackground(*root_);
  if (!node) return std::nullopt;
  return node->data.color;
}

}  // namespace corvane::widgets
