#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/widgets/Alignment.h"
#include "platform/widgets/Font.h"

namespace corvane::widgets {

class View;
struct Environment;
struct ChartPlan;
struct GestureSpec;

// What a node of a view tree is: the name of its kind, which the registry of node types
// (NodeType.h) maps to the type that resolves, lays out and draws it. The platform's kinds
// are named here for finding nodes; a kind defined elsewhere makes its own value from its
// name. Environment modifiers and readers exist only before a tree is resolved under an
// environment (see ViewTree); a resolved tree holds the others.
class NodeKind {
 public:
  constexpr explicit NodeKind(std::string_view name) : name_(name) {}

  // "Text", "HStack", ...: also the type name the inspector reports.
  constexpr std::string_view name() const { return name_; }
  friend constexpr bool operator==(NodeKind a, NodeKind b) { return a.name_ == b.name_; }
  friend std::ostream& operator<<(std::ostream& out, NodeKind kind) { return out << kind.name_; }

  static const NodeKind empty, text, image, symbol, color, spacer, hStack, vStack, zStack,
      lazyHStack, group, custom, label, gauge, accessoryWidgetBackground, frame, flexibleFrame,
      padding, background, containerBackground, environmentModifier, environmentReader, chart,
      roundedRectangle, gesture;

 private:
  std::string_view name_;
};

inline constexpr NodeKind NodeKind::empty{"EmptyView"};
inline constexpr NodeKind NodeKind::text{"Text"};
inline constexpr NodeKind NodeKind::image{"Image"};
inline constexpr NodeKind NodeKind::symbol{"Symbol"};
inline constexpr NodeKind NodeKind::color{"Color"};
inline constexpr NodeKind NodeKind::spacer{"Spacer"};
inline constexpr NodeKind NodeKind::hStack{"HStack"};
inline constexpr NodeKind NodeKind::vStack{"VStack"};
inline constexpr NodeKind NodeKind::zStack{"ZStack"};
inline constexpr NodeKind NodeKind::lazyHStack{"LazyHStack"};
inline constexpr NodeKind NodeKind::group{"Group"};
inline constexpr NodeKind NodeKind::custom{"CustomView"};
inline constexpr NodeKind NodeKind::label{"Label"};
inline constexpr NodeKind NodeKind::gauge{"Gauge"};
inline constexpr NodeKind NodeKind::accessoryWidgetBackground{"AccessoryWidgetBackground"};
inline constexpr NodeKind NodeKind::frame{"Frame"};
inline constexpr NodeKind NodeKind::flexibleFrame{"FlexibleFrame"};
inline constexpr NodeKind NodeKind::padding{"Padding"};
inline constexpr NodeKind NodeKind::background{"Background"};
inline constexpr NodeKind NodeKind::containerBackground{"ContainerBackground"};
inline constexpr NodeKind NodeKind::environmentModifier{"EnvironmentModifier"};
inline constexpr NodeKind NodeKind::environmentReader{"EnvironmentReader"};
inline constexpr NodeKind NodeKind::chart{"Chart"};
inline constexpr NodeKind NodeKind::roundedRectangle{"RoundedRectangle"};
inline constexpr NodeKind NodeKind::gesture{"Gesture"};

inline constexpr double infinity = std::numeric_limits<double>::infinity();

// A frame of fixed sides (nullopt: the child's) or of flexible bounds.
struct FrameSpec {
  std::optional<double> width;
  std::optional<double> height;
  std::optional<double> minWidth;
  std::optional<double> idealWidth;
  std::optional<double> maxWidth;
  std::optional<double> minHeight;
  std::optional<double> idealHeight;
  std::optional<double> maxHeight;
  Alignment alignment;
};

// A gauge's numbers as given (not yet ordered or clamped).
struct GaugeSpec {
  double value = 0;
  double lower = 0;
  double upper = 1;
};

// What a node carries besides its children; each kind reads the fields it needs (a kind
// defined elsewhere keeps its own values in `string`, `length`, `color` and the like). Plain data,
// shared by the view values and the resolved tree.
struct NodeData {
  NodeKind kind = NodeKind::empty;
  // text: the text (verbatim, or the localisation key); image, symbol: the name;
  // custom: the type name.
  std::string string;
  bool localized = false;                  // text: `string` is a key
  std::optional<std::int64_t> argument;    // text: the integer of a "%lld" key
  std::optional<Font> font;                // text: its own font
  bool resizable = false;                  // image
  bool templateImage = false;              // image, symbol: drawn in the foreground colour
  bool platformImage = false;              // image: `image` given, not a name
  std::shared_ptr<const ui::Image> image;  // image given as a picture (may be null)
  ui::Color color;                         // color, containerBackground, roundedRectangle
  // spacer: minimum length; stacks: spacing; roundedRectangle: corner radius
  std::optional<double> length;
  Alignment alignment;                         // stacks (their cross axis), zStack, background
  FrameSpec frame;                             // frame, flexibleFrame
  ui::EdgeInsets insets;                       // padding (negative allowed)
  GaugeSpec gauge;                             // gauge
  std::shared_ptr<const ChartPlan> chart;      // chart
  std::shared_ptr<const GestureSpec> gesture;  // gesture
};

// An unresolved node: data, children, and the closures of the environment kinds.
struct Node {
  NodeData data;
  std::vector<View> children;
  std::function<void(Environment&)> changeEnvironment;  // environmentModifier
  std::function<View(const Environment&)> body;         // environmentReader, custom
};

}  // namespace corvane::widgets
