#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Calendar.h"
#include "platform/ui/Color.h"
#include "platform/widgets/ChartScale.h"
#include "platform/widgets/View.h"

namespace corvane::widgets {

class ChartProxy;

// A value that a mark plots on one axis: the name of what it measures ("Date", "Temp") and
// the number. Dates are seconds since the Unix epoch.
struct PlottableValue {
  std::string label;
  double number = 0;
  bool isDate = false;

  static PlottableValue value(std::string label, double number) {
    return {std::move(label), number, false};
  }
  static PlottableValue date(std::string label, double secondsSinceEpoch) {
    return {std::move(label), secondsSinceEpoch, true};
  }
  friend bool operator==(const PlottableValue&, const PlottableValue&) = default;
};

// How a line, or the edges of an area, runs from point to point: straight, or along a curve
// through every point: a Catmull-Rom spline with parameter alpha (0.5: centripetal) or a
// cardinal spline with parameter tension (0: Catmull-Rom's uniform curve, 1: straight lines).
enum class InterpolationKind { linear, catmullRom, cardinal };

struct InterpolationMethod {
  InterpolationKind kind = InterpolationKind::linear;
  double parameter = 0;

  static InterpolationMethod linear() { return {}; }
  static InterpolationMethod catmullRom(double alpha = 0.5) {
    return {InterpolationKind::catmullRom, alpha};
  }
  static InterpolationMethod cardinal(double tension = 0) {
    return {InterpolationKind::cardinal, tension};
  }
  friend bool operator==(const InterpolationMethod&, const InterpolationMethod&) = default;
};

enum class MarkKind { line, area };

// One mark of a chart: a point of a line, or a point of the band that an area fills from
// `yStart` to `yEnd`. A chart joins all its line marks into one line and all its area marks
// into one area, each in the order the marks are written, drawn in the style of their first
// mark. A value type; build with LineMark and AreaMark.
class ChartMark {
 public:
  MarkKind kind() const { return kind_; }
  const PlottableValue& x() const { return x_; }
  // Line: the point's value. Area: the upper edge (yEnd).
  const PlottableValue& y() const { return yEnd_; }
  const PlottableValue& yStart() const { return yStart_; }
  const PlottableValue& yEnd() const { return yEnd_; }
  // nullopt: the foreground colour of the chart's environment.
  std::optional<ui::Color> color() const { return color_; }
  double opacity() const { return opacity_; }
  InterpolationMethod interpolation() const { return interpolation_; }

  ChartMark foregroundStyle(ui::Color color) const;
  // Multiplies the mark's opacity (kept within 0...1; NaN counts as 1).
  ChartMark opacity(double opacity) const;
  ChartMark interpolationMethod(InterpolationMethod method) const;

  friend bool operator==(const ChartMark&, const ChartMark&) = default;

 protected:
  ChartMark(MarkKind kind, PlottableValue x, PlottableValue yStart, PlottableValue yEnd)
      : kind_(kind), x_(std::move(x)), yStart_(std::move(yStart)), yEnd_(std::move(yEnd)) {}

 private:
  MarkKind kind_;
  PlottableValue x_;
  PlottableValue yStart_;
  PlottableValue yEnd_;
  std::optional<ui::Color> color_;
  double opacity_ = 1.0;
  InterpolationMethod interpolation_;
};

class LineMark : public ChartMark {
 public:
  LineMark(PlottableValue x, PlottableValue y) : ChartMark(MarkKind::line, std::move(x), y, y) {}
};

class AreaMark : public ChartMark {
 public:
  AreaMark(PlottableValue x, PlottableValue yStart, PlottableValue yEnd)
      : ChartMark(MarkKind::area, std::move(x), std::move(yStart), std::move(yEnd)) {}
};

// The marks of one data point, under the point's identity.
struct ChartPointMarks {
  std::string id;
  std::vector<ChartMark> marks;
};

// A value an axis marks, as the axis content receives it.
struct AxisValue {
  double value = 0;
  bool isDate = false;
  std::size_t index = 0;  // its place among the axis's values
  std::size_t count = 0;  // how many values the axis has

  std::optional<double> asDate() const { return isDate ? std::optional(value) : std::nullopt; }
  std::optional<double> asNumber() const { return isDate ? std::nullopt : std::optional(value); }
};

// What an axis draws at one value: a grid line across the plot, a short tick outside it and a
// label (any view; usually a Text with its own font and colour). None of them: nothing at all.
struct AxisMarkContent {
  bool gridLine = false;
  bool tick = false;
  std::optional<View> label;

  static AxisMarkContent none() { return {}; }
  // A grid line, a tick and `label`.
  static AxisMarkContent standard(View label) { return {true, true, std::move(label)}; }
};

// Which values an axis marks: values the chart picks (round numbers inside the domain; for
// dates, whole hours or days across it), or a calendar stride of hours or days across the
// data, in the device's calendar and time zone.
struct AxisMarkValues {
  enum class Kind { automatic, stride };
  Kind kind = Kind::automatic;
  foundation::CalendarUnit unit = foundation::CalendarUnit::day;
  int count = 1;

  static AxisMarkValues automatic() { return {}; }
  static AxisMarkValues stride(foundation::CalendarUnit by, int count = 1) {
    return {Kind::stride, by, count};
  }
};

// An axis: its values and what each of them draws. Without content, every value gets a grid
// line, a tick and a label of the value in the default style.
struct AxisMarks {
  AxisMarkValues values;
  std::function<AxisMarkContent(const AxisValue&)> content;
};

enum class Visibility { automatic, visible, hidden };

// Everything a chart view holds: the marks of its points, its scales, its axes and the views
// drawn behind and over its plot. Plain data shared by the view and the resolved tree.
struct ChartPlan {
  std::vector<ChartPointMarks> points;
  std::optional<ChartDomain> xDomain;  // nullopt: the data's extent
  std::optional<ChartDomain> yDomain;  // nullopt: the data's extent, out to round values
  std::optional<AxisMarks> xAxis;      // nullopt: automatic values, standard content
  std::optional<AxisMarks> yAxis;
  // The legend names the series of a chart's marks. These marks are styled one by one, not by
  // series, so there is never anything to list and no legend is drawn; the setting is kept so
  // that a chart reads as written and tests can check it.
  Visibility legend = Visibility::automatic;
  // Views made when the chart is laid out, from its proxy, covering the whole chart: the
  // background behind the plot, the overlay on top of everything.
  std::function<View(const ChartProxy&)> background;
  std::function<View(const ChartProxy&)> overlay;
};

}  // namespace corvane::widgets
