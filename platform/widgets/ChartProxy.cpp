/*
 * Answers value and position questions for a laid-out chart. Each query builds a LinearScale on
 * the spot from the stored domain and the plot's size, so plot coordinates start at 0 on the
 * plot's left and top edges. The result then passes through mapped, which gives nullopt for a
 * missing domain and for non-finite input or output.
 */
#include "platform/widgets/ChartProxy.h"

#include <cmath>

namespace corvane::widgets {

ChartProxy::ChartProxy(ui::Size chartSize, ui::Rect plotFrame, std::optional<ChartDomain> xDomain,
                       bool xIsDate, std::optional<ChartDomain> yDomain)
    : chartSize_(chartSize),
      plotFrame_(plotFrame),
      xDomain_(xDomain),
      xIsDate_(xIsDate),
      yDomain_(yDomain) {}

namespace {

std::optional<double> mapped(double input, const std::optional<LinearScale>& scale, bool toValue) {
  if (!scale || !std::isfinite(input)) return std::nullopt;
  // toValue picks the inverse map, from a plot position back to a domain value.
  const double out = toValue ? scale->value(input) : scale->position(input);
  if (!std::isfinite(out)) return std::nullopt;
  return out;
}

std::optional<LinearScale> xScale(const std::optional<ChartDomain>& domain, ui::Rect plot) {
  if (!domain) return std::nullopt;
  // x runs from 0 at the plot's left edge to its width: a domain [0, 10] on a 200-wide plot puts 5
  // at 100.
  return LinearScale{*domain, 0, plot.width()};
}

std::optional<LinearScale> yScale(const std::optional<ChartDomain>& domain, ui::Rect plot) {
  if (!domain) return std::nullopt;
  // The range runs from the height down to 0 so that larger values sit higher: domain [0, 10] on a
  // 100-high plot puts 10 at 0 and 0 at 100.
  return LinearScale{*domain, plot.height(), 0};
}

}  // namespace

std::optional<double> ChartProxy::value(double atX) const {
  return mapped(atX, xScale(xDomain_, plotFrame_), true);
}

std::optional<double> ChartProxy::position(double forX) const {
  return mapped(forX, xScale(xDomain_, plotFrame_), false);
}

std::optional<double> ChartProxy::yValue(double atY) const {
  return mapped(atY, yScale(yDomain_, plotFrame_), true);
}

std::optional<double> ChartProxy::yPosition(double forY) const {
  return mapped(forY, yScale(yDomain_, plotFrame_), false);
}

}  // namespace corvane::widgets
