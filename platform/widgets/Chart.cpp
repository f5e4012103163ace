/*
 * Builds chart views and their marks as values, and implements the chart node type. Every chart
 * modifier copies the current plan, changes the copy and wraps it in a new chart node, so a plan
 * that views already share is never changed. Resolving and placing are handed to ChartLayout, and
 * painting draws the children in a fixed back-to-front order around the plot.
 */
#include "platform/widgets/Chart.h"

#include <cmath>

#include "platform/widgets/ChartLayout.h"

namespace corvane::widgets {

namespace {

View chartView(std::shared_ptr<const ChartPlan> plan) {
  auto node = std::make_shared<Node>();
  node->data.kind = NodeKind::chart;
  node->data.chart = std::move(plan);
  return View(std::move(node));
}

double clampedOpacity(double opacity) {
  if (std::isnan(opacity)) return 1.0;
  return std::clamp(opacity, 0.0, 1.0);
}

}  // namespace

ChartMark ChartMark::foregroundStyle(ui::Color color) const {
  ChartMark mark = *this;
  mark.color_ = color;
  return mark;
}

ChartMark ChartMark::opacity(double opacity) const {
  ChartMark mark = *this;
  // The value is multiplied, not replaced: opacity(0.5).opacity(0.5) leaves 0.25.
  mark.opacity_ *= clampedOpacity(opacity);
  return mark;
}

ChartMark ChartMark::interpolationMethod(InterpolationMethod method) const {
  ChartMark mark = *this;
  mark.interpolation_ = method;
  return mark;
}

// The lambda moves the points into a fresh plan before the call is handed to the private
// constructor, which shares that plan.
Chart::Chart(std::vector<ChartPointMarks> points)
    : Chart([&] {
        auto plan = std::make_shared<ChartPlan>();
        plan->points = std::move(points);
        return std::shared_ptr<const ChartPlan>(std::move(plan));
      }()) {}

Chart::Chart(std::shared_ptr<const ChartPlan> plan) : View(chartView(std::move(plan))) {}

// Works on a copy, so the chart this is called on keeps its own plan.
Chart Chart::with(const std::function<void(ChartPlan&)>& change) const {
  auto plan = std::make_shared<ChartPlan>(this->plan());
  change(*plan);
  return Chart(std::shared_ptr<const ChartPlan>(std::move(plan)));
}

Chart Chart::chartXScale(double lower, double upper) const {
  return with([&](ChartPlan& s) { s.xDomain = ChartDomain::closed(lower, upper); });
}

Chart Chart::chartYScale(double lower, double upper) const {
  return with([&](ChartPlan& s) { s.yDomain = ChartDomain::closed(lower, upper); });
}

Chart Chart::chartXAxis(AxisMarks axis) const {
  return with([&](ChartPlan& s) { s.xAxis = std::move(axis); });
}

Chart Chart::chartYAxis(AxisMarks axis) const {
  return with([&](ChartPlan& s) { s.yAxis = std::move(axis); });
}

Chart Chart::chartLegend(Visibility visibility) const {
  return with([&](ChartPlan& s) { s.legend = visibility; });
}

Chart Chart::chartOverlay(std::function<View(const ChartProxy&)> overlay) const {
  return with([&](ChartPlan& s) { s.overlay = std::move(overlay); });
}

Chart Chart::chartBackground(std::function<View(const ChartProxy&)> background) const {
  return with([&](ChartPlan& s) { s.background = std::move(background); });
}

void ChartType::resolveContent(ResolvedNode& resolved, const Node&,
                               const Environment& environment) const {
  resolveChart(resolved, environment);
}

// Each proposed dimension is taken as given, and the ideal one is used where none is proposed:
// width 300 with no height gives 300 by 120.
ui::Size ChartType::sizeThatFits(ResolvedNode&, Proposal proposal, LayoutEngine&) const {
  return {proposal.width.value_or(kChartIdealWidth), proposal.height.value_or(kChartIdealHeight)};
}

void ChartType::place(ResolvedNode& node, ui::Rect frame, LayoutEngine& engine) const {
  placeChart(engine, node, frame);
}

// Resolving stores the axis labels first among the children, so every index below labelCount is a
// label; the index checks skip a background or overlay index that names no child.
void ChartType::paint(const ResolvedNode& node, NodePainter& painter) const {
  if (!node.chart) return;
  const ResolvedChart& chart = *node.chart;
  auto paintChild = [&](std::optional<std::size_t> index) {
    if (index && *index < node.children.size()) painter.paintChild(*node.children[*index]);
  };
  paintChild(chart.backgroundChild);
  painter.chartPlot(node);
  for (std::size_t i = 0; i < chart.labelCount && i < node.children.size(); ++i) {
    painter.paintChild(*node.children[i]);
  }
  paintChild(chart.overlayChild);
}

}  // namespace corvane::widgets
