#include "platform/widgets/Chart.h"

#include <cmath>

namespace corvane::widgets {

namespace {

View chartView(std::shared_ptr<const ChartSpec> spec) {
  auto node = std::make_shared<Node>();
  node->data.kind = NodeKind::chart;
  node->data.chart = std::move(spec);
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
  mark.opacity_ *= clampedOpacity(opacity);
  return mark;
}

ChartMark ChartMark::interpolationMethod(InterpolationMethod method) const {
  ChartMark mark = *this;
  mark.interpolation_ = method;
  return mark;
}

Chart::Chart(std::vector<ChartPointMarks> points)
    : Chart([&] {
        auto spec = std::make_shared<ChartSpec>();
        spec->points = std::move(points);
        return std::shared_ptr<const ChartSpec>(std::move(spec));
      }()) {}

Chart::Chart(std::shared_ptr<const ChartSpec> spec) : View(chartView(std::move(spec))) {}

Chart Chart::with(const std::function<void(ChartSpec&)>& change) const {
  auto spec = std::make_shared<ChartSpec>(this->spec());
  change(*spec);
  return Chart(std::shared_ptr<const ChartSpec>(std::move(spec)));
}

Chart Chart::chartXScale(double lower, double upper) const {
  return with([&](ChartSpec& s) { s.xDomain = ChartDomain::closed(lower, upper); });
}

Chart Chart::chartYScale(double lower, double upper) const {
  return with([&](ChartSpec& s) { s.yDomain = ChartDomain::closed(lower, upper); });
}

Chart Chart::chartXAxis(AxisMarks axis) const {
  return with([&](ChartSpec& s) { s.xAxis = std::move(axis); });
}

Chart Chart::chartYAxis(AxisMarks axis) const {
  return with([&](ChartSpec& s) { s.yAxis = std::move(axis); });
}

Chart Chart::chartLegend(Visibility visibility) const {
  return with([&](ChartSpec& s) { s.legend = visibility; });
}

Chart Chart::chartOverlay(std::function<View(const ChartProxy&)> overlay) const {
  return with([&](ChartSpec& s) { s.overlay = std::move(overlay); });
}

Chart Chart::chartBackground(std::function<View(const ChartProxy&)> background) const {
  return with([&](ChartSpec& s) { s.background = std::move(background); });
}

}  // namespace corvane::widgets
