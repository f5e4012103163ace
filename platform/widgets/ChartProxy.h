#pragma once

#include <optional>

#include "platform/ui/Geometry.h"
#include "platform/widgets/ChartScale.h"

namespace corvane::widgets {

// What a chart's overlay and background know of the laid-out chart: where its plot lies and
// how values and positions map onto each other. Positions given to and returned by the
// value and position functions are measured from the plot's top-left corner, as a plot
// coordinate; `plotFrame()` is in the coordinates of the chart itself (its top-left corner is
// (0, 0)), which are also those of the overlay and background views. A value type.
//
// Values map linearly, also beyond the plot (a position left of the plot gives a date before
// the domain); a chart with nothing on an axis (no data and no domain) has no values there.
class ChartProxy {
 public:
  ChartProxy() = default;
  ChartProxy(ui::Size chartSize, ui::Rect plotFrame, std::optional<ChartDomain> xDomain,
             bool xIsDate, std::optional<ChartDomain> yDomain);

  // The size of the whole chart (what the overlay and background cover).
  ui::Size chartSize() const { return chartSize_; }
  ui::Rect plotFrame() const { return plotFrame_; }
  bool xIsDate() const { return xIsDate_; }
  std::optional<ChartDomain> xDomain() const { return xDomain_; }
  std::optional<ChartDomain> yDomain() const { return yDomain_; }

  // The x value (a date when the x axis plots dates) at a horizontal plot position; nullopt
  // when the axis has no domain or the position is not finite.
  std::optional<double> value(double atX) const;
  // The horizontal plot position of an x value; nullopt as above.
  std::optional<double> position(double forX) const;
  // The same for the y axis (position 0 is the top of the plot).
  std::optional<double> yValue(double atY) const;
  std::optional<double> yPosition(double forY) const;

 private:
  ui::Size chartSize_;
  ui::Rect plotFrame_;
  std::optional<ChartDomain> xDomain_;
  bool xIsDate_ = false;
  std::optional<ChartDomain> yDomain_;
};

}  // namespace corvane::widgets
