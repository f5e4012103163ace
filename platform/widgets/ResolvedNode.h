#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/widgets/Environment.h"
#include "platform/widgets/GaugeValue.h"
#include "platform/widgets/Node.h"

namespace corvane::widgets {

class NodeType;
struct ResolvedChart;

// What a parent offers a child: a size per axis, or nullopt for "your ideal size". Either may
// be infinite.
struct Proposal {
  std::optional<double> width;
  std::optional<double> height;
  friend bool operator==(const Proposal&, const Proposal&) = default;
};

// One node of a tree resolved under an environment: the view's data with everything the
// environment decides already worked out (the text shown, the font, the colours, the gauge's
// numbers), then, once laid out, its frame. Owned by its ViewTree. Main thread.
struct ResolvedNode {
  NodeData data;
  const NodeType* type = nullptr;  // its kind's, from NodeTypes
  ResolvedNode* parent = nullptr;
  std::vector<std::unique_ptr<ResolvedNode>> children;

  // Drawing values, from the environment.
  std::string text;          // text: what is shown
  Font font = Font::body();  // text, symbol
  TextAlignment textAlignment = TextAlignment::leading;
  std::optional<int> lineLimit;  // text
  ui::Color foregroundColor;     // text, symbol
  double opacity = 1.0;
  bool accentable = false;
  WidgetFamily family = WidgetFamily::systemSmall;
  GaugeStyle gaugeStyle = GaugeStyle::automatic;
  GaugeValue gaugeValue;                 // gauge
  std::shared_ptr<ResolvedChart> chart;  // chart: its domains, axis values and plot

  // Layout results, in the tree's coordinates (points).
  bool laidOut = false;
  ui::Rect frame;
  int drawnLines = 0;              // text: the lines to draw (0: all)
  std::optional<Font> shrunkFont;  // text: the smaller font a number is drawn in to fit

  // Sizes already worked out for this layout pass.
  std::vector<std::pair<Proposal, ui::Size>> sizeCache;

  NodeKind kind() const { return data.kind; }
};

}  // namespace corvane::widgets
