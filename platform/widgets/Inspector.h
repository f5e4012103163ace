#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/widgets/ChartLayout.h"
#include "platform/widgets/Gauge.h"
#include "platform/widgets/ViewTree.h"

namespace corvane::widgets {

class Inspector;

// One node of an inspected tree, as a test sees it. A handle: valid while its Inspector
// lives. Searches run depth first, in the order the views were written, through this node's
// subtree (the node itself included).
class InspectedNode {
 public:
  NodeKind kind() const { return node_->kind(); }
  // "Text", "HStack", ... or a custom view's own type name.
  std::string typeName() const;

  // Texts: what is shown, and the key when it was localised ("" otherwise).
  const std::string& text() const { return node_->text; }
  std::string localizationKey() const;
  Font font() const { return node_->font; }
  TextAlignment textAlignment() const { return node_->textAlignment; }
  std::optional<int> lineLimit() const { return node_->lineLimit; }
  // Images and symbols: the name asked for; whether there is a picture behind it.
  const std::string& imageName() const { return node_->data.string; }
  const std::string& symbolName() const { return node_->data.string; }
  bool isResizable() const { return node_->data.resizable; }
  bool hasPicture() const;
  // Gauges.
  GaugeValue gauge() const { return node_->gaugeValue; }
  GaugeStyle gaugeStyle() const { return node_->gaugeStyle; }
  InspectedNode gaugeLabel() const { return child(0); }
  InspectedNode gaugeCurrentValueLabel() const { return child(1); }
  InspectedNode gaugeMinimumValueLabel() const { return child(2); }
  InspectedNode gaugeMaximumValueLabel() const { return child(3); }
  // Charts: the plan as written; what resolving and layout made of it (domains, the axis
  // values that draw something, the plot in the tree's coordinates); the proxy its overlay
  // and background were made from; the label of an axis value.
  const ChartPlan* chartSpec() const { return node_->data.chart.get(); }
  const ResolvedChart* chart() const { return node_->chart.get(); }
  ChartProxy chartProxy() const { return widgets::chartProxy(*node_); }
  std::optional<InspectedNode> axisLabel(const ResolvedAxisMark& mark) const;
  // Colour views, rounded rectangles and container backgrounds: their colour.
  ui::Color color() const { return node_->data.color; }
  std::optional<double> spacerMinLength() const;
  std::optional<double> spacing() const { return node_->data.length; }
  Alignment alignment() const;
  const FrameSpec& frameSpec() const { return node_->data.frame; }
  ui::EdgeInsets padding() const { return node_->data.insets; }
  // Drawing values from the environment.
  ui::Color foregroundColor() const { return node_->foregroundColor; }
  double opacity() const { return node_->opacity; }
  bool isAccentable() const { return node_->accentable; }

  // After layout: the frame in the tree's coordinates (empty when the node was not placed).
  ui::Rect frame() const { return node_->frame; }
  bool isLaidOut() const { return node_->laidOut; }

  std::vector<InspectedNode> children() const;
  InspectedNode child(std::size_t index) const;
  std::size_t childCount() const { return node_->children.size(); }
  std::optional<InspectedNode> parent() const;

  std::vector<InspectedNode> findAll(const std::function<bool(const InspectedNode&)>& match) const;
  std::vector<InspectedNode> findAll(NodeKind kind) const;
  std::optional<InspectedNode> find(NodeKind kind) const;
  std::optional<InspectedNode> findText(std::string_view shown) const;
  std::optional<InspectedNode> findImage(std::string_view name) const;
  std::optional<InspectedNode> findSymbol(std::string_view name) const;
  std::optional<InspectedNode> findCustom(std::string_view typeName) const;
  std::vector<InspectedNode> findTexts(const Font& font) const;
  // Every shown text of the subtree, in order.
  std::vector<std::string> texts() const;
  // The nearest enclosing node of `kind`.
  std::optional<InspectedNode> ancestor(NodeKind kind) const;

  const ResolvedNode& resolved() const { return *node_; }

 private:
  friend class Inspector;
  explicit InspectedNode(const ResolvedNode* node) : node_(node) {}
  const ResolvedNode* node_;
};

// Looks into a view as a test needs it: resolves `view` under `environment` (and, when a
// measurer and bounds are given, lays it out), then finds nodes by kind, text, font, image,
// symbol or custom type, and reads gauges and frames. For frames exactly as a widget is drawn,
// take the inspector from the renderer (render::WidgetRenderer::inspect). Main thread.
class Inspector {
 public:
  Inspector(const View& view, const Environment& environment);
  Inspector(const View& view, const Environment& environment, TextMeasurer& measurer,
            ui::Rect bounds);
  explicit Inspector(ViewTree tree);

  InspectedNode root() const { return InspectedNode(&tree_.root()); }
  // The root of a laid-out tree that something else keeps (a hosted view's): valid while
  // that tree lives unchanged.
  static InspectedNode rootOf(const ViewTree& tree) { return InspectedNode(&tree.root()); }
  const ViewTree& tree() const { return tree_; }

  // The root's searches, for brevity.
  std::vector<InspectedNode> findAll(NodeKind kind) const { return root().findAll(kind); }
  std::optional<InspectedNode> find(NodeKind kind) const { return root().find(kind); }
  std::optional<InspectedNode> findText(std::string_view shown) const {
    return root().findText(shown);
  }
  std::optional<InspectedNode> findImage(std::string_view name) const {
    return root().findImage(name);
  }
  std::optional<InspectedNode> findSymbol(std::string_view name) const {
    return root().findSymbol(name);
  }
  std::optional<InspectedNode> findCustom(std::string_view typeName) const {
    return root().findCustom(typeName);
  }
  std::vector<std::string> texts() const { return root().texts(); }

 private:
  ViewTree tree_;
};

}  // namespace corvane::widgets
