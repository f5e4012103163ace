#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/widgets/Alignment.h"
#include "platform/widgets/Environment.h"
#include "platform/widgets/Font.h"
#include "platform/widgets/Node.h"

namespace corvane::widgets {

// The bounds of a flexible frame (every field optional) and where the content sits in it.
// Written with designated initializers: FlexibleFrame{.maxWidth = 90, .alignment = ...}.
struct FlexibleFrame {
  std::optional<double> minWidth{};
  std::optional<double> idealWidth{};
  std::optional<double> maxWidth{};
  std::optional<double> minHeight{};
  std::optional<double> idealHeight{};
  std::optional<double> maxHeight{};
  Alignment alignment{};
};

// A description of what to draw: an immutable value that is cheap to copy (it shares its
// node). Views are built by the constructors of Text, Image, HStack, ... and changed by the
// modifiers below, each of which wraps the view in a new one, so modifiers apply in the order
// they are written: `v.padding().background(c)` pads, then puts the colour behind the padded
// view. A default-constructed view is the empty view; a colour converts to a view that fills
// the space it is offered.
//
// A view describes; ViewTree resolves it under an Environment, LayoutEngine sizes and places
// it, and the renderer draws it. Any thread may build views; nothing here draws.
class View {
 public:
  View();
  View(ui::Color color);  // NOLINT(google-explicit-constructor): colours are views
  explicit View(std::shared_ptr<const Node> node) : node_(std::move(node)) {}

  // Layout.
  View frame(std::optional<double> width, std::optional<double> height,
             Alignment alignment = Alignment::center) const;
  View frame(const FlexibleFrame& frame) const;
  View padding() const;  // the default padding on all four edges
  View padding(double length) const;
  View padding(Edges edges) const;  // the default padding on `edges`
  View padding(Edges edges, double length) const;
  View padding(ui::EdgeInsets insets) const;
  // `background` behind this view, sized to it and placed by `alignment`.
  View background(View background, Alignment alignment = Alignment::center) const;
  // The widget's container background: the host paints `color` behind the whole widget (and
  // only where it shows container backgrounds). Takes no space.
  View containerBackground(ui::Color color) const;

  // Inherited by everything inside.
  View foregroundColor(ui::Color color) const;
  View font(Font font) const;
  View multilineTextAlignment(TextAlignment alignment) const;
  View lineLimit(std::optional<int> lines) const;
  View opacity(double opacity) const;
  View widgetAccentable(bool accentable = true) const;
  View gaugeStyle(GaugeStyle style) const;
  // Any other change of the environment below this view (e.g. the widget family).
  View transformEnvironment(std::function<void(Environment&)> change) const;

  // Gestures on the whole of this view's frame (see Gesture.h), with locations in the view's
  // own coordinates. A tap is tried first; a drag starts once the touch has moved
  // `minimumDistance` points, and then the tap fails.
  View onTapGesture(std::function<void(ui::Point)> ended) const;
  View onDragGesture(double minimumDistance, std::function<void(ui::Point)> changed,
                     std::function<void(ui::Point)> ended = {}) const;

  const Node& node() const { return *node_; }
  NodeKind kind() const { return node_->data.kind; }

 protected:
  static View make(NodeData data, std::vector<View> children = {});

 private:
  std::shared_ptr<const Node> node_;
};

}  // namespace corvane::widgets
