#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/widgets/ChartContent.h"
#include "platform/widgets/ChartProxy.h"
#include "platform/widgets/Environment.h"
#include "platform/widgets/ResolvedNode.h"

namespace corvane::widgets {

class LayoutEngine;

// One value of an axis as resolving and layout work it out.
struct ResolvedAxisMark {
  double value = 0;
  bool gridLine = false;
  bool tick = false;
  std::optional<std::size_t> label;  // the label's index among the chart node's children
  // After layout: where the value lies on the screen (x for the x axis, y for the y axis, in
  // the tree's coordinates), and whether its label is drawn (not when it would overlap the
  // label before it).
  double position = 0;
  bool labelShown = false;
};

// What a chart node holds besides its plan: its domains and axis values, worked out when the
// tree is resolved, and its plot, worked out when it is laid out. The chart node's children
// are the axis labels (the first `labelCount`), then the background and the overlay made at
// layout (when the chart has them). Owned by the chart's ResolvedNode.
struct ResolvedChart {
  std::shared_ptr<const ChartPlan> plan;
  Environment environment;  // what the overlay and background are resolved under
  std::optional<ChartDomain> xDomain;
  bool xIsDate = false;
  std::optional<ChartDomain> yDomain;
  std::vector<ResolvedAxisMark> xMarks;
  std::vector<ResolvedAxisMark> yMarks;
  std::size_t labelCount = 0;
  std::optional<std::size_t> backgroundChild;
  std::optional<std::size_t> overlayChild;
  ui::Rect plotFrame;  // after layout, in the tree's coordinates
  // After layout: the boxes of the background (the opaque shapes a background modifier lays
  // behind content there), which the plot leaves bare, so that what the background shows on
  // them (a label's box) is not crossed by grid lines and marks. Rounded by their corners.
  struct Plate {
    ui::Rect frame;
    double cornerRadius = 0;
  };
  std::vector<Plate> plates;
};

// The x and y domains a chart shows and the values its axes mark, from its plan, as
// resolving works them out. Pure apart from the calendar and locale used for dates.
struct ChartAxes {
  std::optional<ChartDomain> xDomain;
  bool xIsDate = false;
  std::optional<ChartDomain> yDomain;
  std::vector<double> xValues;
  std::vector<double> yValues;
};
ChartAxes chartAxes(const ChartPlan& plan, const foundation::Calendar& calendar);

// Works out `node`'s domains and axis values and makes the axis labels as its children.
void resolveChart(ResolvedNode& node, const Environment& environment);
// Places the plot, the axis labels, the background and the overlay of `node` in `frame`.
void placeChart(LayoutEngine& engine, ResolvedNode& node, ui::Rect frame);
// The proxy of a laid-out chart node (frames in the chart's own coordinates).
ChartProxy chartProxy(const ResolvedNode& node);

}  // namespace corvane::widgets
