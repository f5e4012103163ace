#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/widgets/ChartContent.h"
#include "platform/widgets/ChartProxy.h"
#include "platform/widgets/NodeType.h"
#include "platform/widgets/View.h"

namespace corvane::widgets {

// A chart over identifiable points: line and area marks (ChartContent.h) on an x axis of
// dates or numbers and a y axis of numbers, with axis marks whose values the chart works out
// itself and whose grid lines, ticks and labels the caller's content makes, an overlay and a
// background made from the laid-out chart's proxy, and a legend setting.
//
//   Chart::forEach(points, [](const P& p) { return p.id; },
//                  [](const P& p) -> std::vector<ChartMark> {
//                    return {LineMark(PlottableValue::date("Date", p.date),
//                                     PlottableValue::value("Temp", p.temp))
//                                .foregroundStyle(purple)
//                                .interpolationMethod(InterpolationMethod::catmullRom(0.5))};
//                  })
//       .chartYScale(10, 33)
//       .chartXAxis({AxisMarkValues::stride(foundation::CalendarUnit::hour), content})
//       .chartLegend(Visibility::hidden)
//
// Offered any size, a chart takes all of it: the plot fills what the axes leave, with the
// y labels on the trailing side and the x labels below. Axis values whose content draws
// nothing leave no trace; a label that would overlap the one before it on its axis is left
// out. Marks are drawn inside the plot only, lines 2 points wide, with hard pixel edges.
//
// The chart modifiers return charts, so they chain before any view modifier. A value type,
// like every view.
class Chart : public View {
 public:
  explicit Chart(std::vector<ChartPointMarks> points);

  // One set of marks per element of `points`, in order, each under the element's id.
  template <class Points, class IdOf, class Content>
  static Chart forEach(const Points& points, IdOf idOf, Content content) {
    std::vector<ChartPointMarks> marks;
    for (const auto& point : points) {
      marks.push_back({std::string(idOf(point)), std::vector<ChartMark>(content(point))});
    }
    return Chart(std::move(marks));
  }

  // The closed range an axis shows (ChartDomain::closed: a reversed range is turned round).
  Chart chartXScale(double lower, double upper) const;
  Chart chartYScale(double lower, double upper) const;
  Chart chartXAxis(AxisMarks axis) const;
  Chart chartYAxis(AxisMarks axis) const;
  Chart chartLegend(Visibility visibility) const;
  // Views over the whole chart, made each time the chart is laid out: the overlay on top of
  // everything (it takes the touches), the background behind the plot. The plot is not drawn
  // over a box of the background: where a background modifier there lays an opaque shape
  // behind content (a label on its box), grid lines and marks leave it bare.
  Chart chartOverlay(std::function<View(const ChartProxy&)> overlay) const;
  Chart chartBackground(std::function<View(const ChartProxy&)> background) const;

  const ChartPlan& plan() const { return *node().data.chart; }

 private:
  explicit Chart(std::shared_ptr<const ChartPlan> plan);
  Chart with(const std::function<void(ChartPlan&)>& change) const;
};

// Charts as nodes: resolved to their domains, axis values and labels (ChartLayout.h); they
// take what they are offered. Drawn from the back: the background, the plot, the axis
// labels, the overlay.
class ChartType final : public NodeType {
 public:
  ChartType() : NodeType(NodeKind::chart) {}
  void resolveContent(ResolvedNode& resolved, const Node& node,
                      const Environment& environment) const override;
  ui::Size sizeThatFits(ResolvedNode& node, Proposal proposal, LayoutEngine& engine) const override;
  void place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const override;
  void paint(const ResolvedNode& node, NodePainter& painter) const override;
};

// The default look of axis values and marks: the colour a grid line and a tick take from the
// chart's foreground colour, and the widths in points.
inline constexpr double kChartGridLineOpacity = 0.25;
inline constexpr double kChartTickOpacity = 0.5;
inline constexpr double kChartLineWidth = 2;
inline constexpr double kChartRuleWidth = 1;
inline constexpr double kChartTickLength = 3;
inline constexpr double kChartLabelGap = 2;
// What a chart takes when it is offered no size.
inline constexpr double kChartIdealWidth = 200;
inline constexpr double kChartIdealHeight = 120;

}  // namespace corvane::widgets
