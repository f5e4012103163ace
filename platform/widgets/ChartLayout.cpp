/*
 * Turns a chart plan into what is drawn. resolveChart works out the domains and axis values,
 * resolves each axis label as a child of the chart node (x labels before y labels) and records how
 * many there are. placeChart then reserves room for the labels, fixes a plot frame on whole
 * points, positions each axis mark, places the labels that do not crowd each other, and rebuilds
 * the background and overlay from a proxy of that layout. placeChart reads what resolveChart
 * stored, and chartProxy reads the plot frame that placeChart set.
 */
#include "platform/widgets/ChartLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/LocalizedNumber.h"
#include "platform/widgets/Chart.h"
#include "platform/widgets/LayoutEngine.h"
#include "platform/widgets/Shapes.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/ViewTree.h"

namespace corvane::widgets {

namespace {

using foundation::CalendarUnit;

constexpr double kHour = 3600;
constexpr double kDay = 86400;
// Automatic axes aim at about this many values.
constexpr int kAutomaticValueCount = 5;
// ... and date axes at no more than this many.
constexpr double kMostAutomaticDates = 8;
// The font of labels the chart makes itself.
constexpr double kDefaultLabelSize = 10;

// The hours or days an automatic date axis steps by, for a domain of `span` seconds.
AxisMarkValues automaticDateStride(double span) {
  // For a 24-hour span, 1-hour and 2-hour steps give 24 and 12 values, which is too many; 3-hour
  // steps give 8, so the stride is 3 hours.
  if (span <= 36 * kHour) {
    for (int count : {1, 2, 3, 6, 12}) {
      if (span / (count * kHour) <= kMostAutomaticDates) {
        return AxisMarkValues::stride(CalendarUnit::hour, count);
      }
    }
    return AxisMarkValues::stride(CalendarUnit::hour, 12);
  }
  // Past 36 hours the stride is in days: a 30-day span skips 1 and 2 days (30 and 15 steps) and
  // takes 7 days (about 4 steps).
  for (int count : {1, 2, 7, 14}) {
    if (span / (count * kDay) <= kMostAutomaticDates) {
      return AxisMarkValues::stride(CalendarUnit::day, count);
    }
  }
  // Beyond 112 days the stride grows to keep 8 values or fewer: 365 days gives ceil(45.6), which
  // is 46 days. The cap keeps the int conversion in range for huge or non-finite spans.
  const double days = std::ceil(span / kDay / kMostAutomaticDates);
  return AxisMarkValues::stride(CalendarUnit::day, days < 1e6 ? static_cast<int>(days) : 1'000'000);
}

// The data's extent pushed out to the nearest round values.
ChartDomain roundedOut(ChartDomain domain) {
  // Each bound moves outward to a multiple of the step: 12.3 to 31.7 with a step of 5 becomes 10
  // to 35.
  const double step = niceStep(domain, kAutomaticValueCount);
  const double lower = std::floor(domain.lower / step) * step;
  const double upper = std::ceil(domain.upper / step) * step;
  // If a bound comes out non-finite (from a zero step, say), the data's own extent is kept.
  if (!std::isfinite(lower) || !std::isfinite(upper)) return domain;
  return ChartDomain::closed(lower, upper);
}

// What an axis without content of its own draws at a value.
AxisMarkContent standardContent(const AxisValue& value, const AxisMarkValues& values,
                                const Environment& environment) {
  std::string text;
  if (value.isDate) {
    const bool hours =
        values.kind == AxisMarkValues::Kind::stride && values.unit == CalendarUnit::hour;
    // Hour strides get an hour label and every other date axis gets a month-and-day label. For
    // automatic date axes, resolveChart passes in the stride it chose, so an automatic hourly axis
    // also gets hour labels.
    text = foundation::DateFormatter::withTemplate(hours ? "j" : "MMMd").string(value.value);
  } else {
    text = foundation::localizedDecimal(value.value);
  }
  // Default labels use the environment's foreground colour, or the primary colour if there is
  // none, at the secondary level.
  const ui::Color ink = environment.foregroundColor.value_or(primaryColor());
  return AxisMarkContent::standard(
      Text(std::move(text))
          .font(Font::system(kDefaultLabelSize))
          .foregroundColor(hierarchical(ink, HierarchicalLevel::secondary)));
}

std::vector<ResolvedAxisMark> resolveAxis(ResolvedNode& node, const std::vector<double>& values,
                                          bool isDate, const std::optional<AxisMarks>& axis,
                                          const AxisMarkValues& usedValues,
                                          const Environment& labelEnvironment) {
  std::vector<ResolvedAxisMark> marks;
  marks.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const AxisValue value{values[i], isDate, i, values.size()};
    // Content supplied by the caller replaces the standard content for every value.
    const AxisMarkContent content = axis && axis->content
                                        ? axis->content(value)
                                        : standardContent(value, usedValues, labelEnvironment);
    // A value that draws nothing gets no mark. The marks can therefore be fewer than the values,
    // while index and count still refer to all of the values.
    if (!content.gridLine && !content.tick && !content.label) continue;
    ResolvedAxisMark mark;
    mark.value = values[i];
    mark.gridLine = content.gridLine;
    mark.tick = content.tick;
    if (content.label) {
      // The label's index is the slot it is about to be appended to, so the mark refers to the
      // label by its place among the node's children.
      mark.label = node.children.size();
      node.children.push_back(resolveSubtree(*content.label, labelEnvironment, &node));
    }
    marks.push_back(mark);
  }
  return marks;
}

ui::Size idealSize(LayoutEngine& engine, ResolvedNode& node) {
  return engine.sizeThatFits(node, {std::nullopt, std::nullopt});
}

}  // namespace

ChartAxes chartAxes(const ChartPlan& plan, const foundation::Calendar& calendar) {
  ChartAxes axes;
  std::vector<double> xs;
  std::vector<double> ys;
  for (const ChartPointMarks& point : plan.points) {
    for (const ChartMark& mark : point.marks) {
      // Only the first mark decides whether x is a date axis; later marks are not checked.
      if (xs.empty()) axes.xIsDate = mark.x().isDate;
      xs.push_back(mark.x().number);
      // An area adds both of its edges to the y extent; a line adds only its value, which is
      // stored as yEnd.
      if (mark.kind() == MarkKind::area) ys.push_back(mark.yStart().number);
      ys.push_back(mark.yEnd().number);
    }
  }
  // An explicit domain is used as given. Otherwise x spans the data without rounding, with an hour
  // passed to dataDomain for dates and 1 for numbers.
  axes.xDomain = plan.xDomain ? plan.xDomain : dataDomain(xs, axes.xIsDate ? kHour : 1.0);
  if (plan.yDomain) {
    axes.yDomain = plan.yDomain;
  } else if (auto data = dataDomain(ys, 1.0)) {
    axes.yDomain = roundedOut(*data);
  }

  if (axes.xDomain) {
    const AxisMarkValues wanted = plan.xAxis ? plan.xAxis->values : AxisMarkValues::automatic();
    if (axes.xIsDate) {
      const AxisMarkValues used = wanted.kind == AxisMarkValues::Kind::stride
                                      ? wanted
                                      : automaticDateStride(axes.xDomain->width());
      // Date values come from a calendar stride: the caller's stride, or the automatic one for
      // this span.
      axes.xValues = calendarStrideValues(*axes.xDomain, used.unit, used.count, calendar);
    } else {
      axes.xValues = niceAxisValues(*axes.xDomain, kAutomaticValueCount);
    }
  }
  // Calendar strides mean nothing on the y axis of numbers: it always takes round values.
  if (axes.yDomain) axes.yValues = niceAxisValues(*axes.yDomain, kAutomaticValueCount);
  return axes;
}

void resolveChart(ResolvedNode& node, const Environment& environment) {
  auto chart = std::make_shared<ResolvedChart>();
  chart->plan = node.data.chart;
  chart->environment = environment;
  // Without a plan the node still gets an empty resolved chart, so placing and painting find one
  // that has no marks or labels.
  if (!chart->plan) {
    node.chart = std::move(chart);
    return;
  }
  const ChartPlan& plan = *chart->plan;
  ChartAxes axes = chartAxes(plan, foundation::Calendar::current());
  chart->xDomain = axes.xDomain;
  chart->xIsDate = axes.xIsDate;
  chart->yDomain = axes.yDomain;

  Environment labels = environment;
  labels.lineLimit = 1;
  AxisMarkValues xUsed = plan.xAxis ? plan.xAxis->values : AxisMarkValues::automatic();
  // Picks the same stride that chartAxes chose, so the default label format matches the values.
  if (axes.xIsDate && xUsed.kind == AxisMarkValues::Kind::automatic && axes.xDomain) {
    xUsed = automaticDateStride(axes.xDomain->width());
  }
  chart->xMarks = resolveAxis(node, axes.xValues, axes.xIsDate, plan.xAxis, xUsed, labels);
  chart->yMarks =
      resolveAxis(node, axes.yValues, false, plan.yAxis, AxisMarkValues::automatic(), labels);
  // Everything appended so far is a label. placeChart cuts the children back to this count before
  // it adds the background and overlay.
  chart->labelCount = node.children.size();
  node.chart = std::move(chart);
}

namespace {

// The laid-out shapes under `node` filled with an opaque colour and drawn opaque.
void collectOpaqueShapes(const ResolvedNode& node, std::vector<ResolvedChart::Plate>& plates) {
  // Only rectangles and colours count, and only when they are laid out, non-empty and fully opaque
  // in both fill and opacity. A rectangle also brings its corner radius.
  const bool shape = node.kind() == NodeKind::roundedRectangle || node.kind() == NodeKind::color;
  if (shape && node.laidOut && !node.frame.isEmpty() && node.data.color.a >= 1 &&
      node.opacity >= 1) {
    const double radius =
        node.kind() == NodeKind::roundedRectangle ? node.data.length.value_or(0) : 0;
    plates.push_back({node.frame, radius});
  }
  // Recurses into every child, so opaque shapes nested anywhere inside the box count.
  for (const auto& child : node.children) collectOpaqueShapes(*child, plates);
}

// The boxes under `node`: what a background modifier lays opaque behind its content.
void collectPlates(const ResolvedNode& node, std::vector<ResolvedChart::Plate>& plates) {
  // The second child of a background node is what it lays behind its content. Only that child is
  // searched for shapes; the other children are searched for further background nodes.
  const bool box = node.kind() == NodeKind::background && node.children.size() >= 2;
  for (std::size_t i = 0; i < node.children.size(); ++i) {
    if (box && i == 1) {
      collectOpaqueShapes(*node.children[i], plates);
    } else {
      collectPlates(*node.children[i], plates);
    }
  }
}

}  // namespace

void placeChart(LayoutEngine& engine, ResolvedNode& node, ui::Rect frame) {
  if (!node.chart) return;
  ResolvedChart& chart = *node.chart;

  // Room for the axes: the y labels on the trailing side, the x labels below, and half a
  // y label above the plot so that a label at its top edge is not cut.
  bool xTicks = false, yTicks = false;
  double xLabelHeight = 0, yLabelWidth = 0, yLabelHeight = 0;
  for (const ResolvedAxisMark& mark : chart.xMarks) {
    xTicks = xTicks || mark.tick;
    if (mark.label) {
      xLabelHeight = std::max(xLabelHeight, idealSize(engine, *node.children[*mark.label]).height);
    }
  }
  for (const ResolvedAxisMark& mark : chart.yMarks) {
    yTicks = yTicks || mark.tick;
    if (mark.label) {
      const ui::Size s = idealSize(engine, *node.children[*mark.label]);
      yLabelWidth = std::max(yLabelWidth, s.width);
      yLabelHeight = std::max(yLabelHeight, s.height);
    }
  }
  // With ticks and labels on both axes, y labels of 20 by 12 and x labels 12 high: labels start 5
  // points past the plot, trailing is 3+2+20 = 25, bottom is 3+2+12 = 17 and top is ceil(6) = 6.
  const double xLabelTop = (xTicks ? kChartTickLength : 0) + kChartLabelGap;
  const double yLabelLeft = (yTicks ? kChartTickLength : 0) + kChartLabelGap;
  const double trailing =
      (yTicks ? kChartTickLength : 0) + (yLabelWidth > 0 ? kChartLabelGap + yLabelWidth : 0);
  const double bottom =
      (xTicks ? kChartTickLength : 0) + (xLabelHeight > 0 ? kChartLabelGap + xLabelHeight : 0);
  const double top = yLabelHeight > 0 ? std::ceil(yLabelHeight / 2) : 0;
  // Whole points inside the room left, so that the plot's edges and rules fall on pixels.
  const double x0 = std::ceil(frame.minX());
  const double y0 = std::ceil(frame.minY() + top);
  const double x1 = std::max(x0, std::floor(frame.maxX() - trailing));
  const double y1 = std::max(y0, std::floor(frame.maxY() - bottom));
  const ui::Rect plot = ui::Rect::make(x0, y0, x1 - x0, y1 - y0);
  chart.plotFrame = plot;

  if (chart.xDomain) {
    const LinearScale scale{*chart.xDomain, plot.minX(), plot.maxX()};
    // Each label centred under its mark, kept inside the frame.
    struct Placed {
      ResolvedAxisMark* mark;
      ResolvedNode* label;
      ui::Rect rect;
    };
    std::vector<Placed> labels;
    for (ResolvedAxisMark& mark : chart.xMarks) {
      mark.position = scale.position(mark.value);
      mark.labelShown = false;
      if (!mark.label) continue;
      ResolvedNode& label = *node.children[*mark.label];
      // The flag is reset before placing, so only labels placed in this pass end up marked as laid
      // out.
      label.laidOut = false;
      const ui::Size s = idealSize(engine, label);
      // Each label is centred under its mark and kept within the frame. The inner max keeps the
      // upper limit at or above the lower one when a label is wider than the frame, as std::clamp
      // requires.
      const double x = std::clamp(mark.position - s.width / 2, frame.minX(),
                                  std::max(frame.minX(), frame.maxX() - s.width));
      labels.push_back(
          {&mark, &label, ui::Rect::make(x, plot.maxY() + xLabelTop, s.width, s.height)});
    }
    // Labels too wide for their marks' room are shown in a steady rhythm, every second or
    // third one and so on, the first always: the fewest left out with none crowding the next.
    auto crowded = [&](std::size_t every) {
      // Compares each label that would be shown at this spacing with the previous shown one,
      // allowing a gap of kChartLabelGap. For example, 30-point labels placed 20 points apart are
      // crowded at every 1 (20 < 32) but not at every 2 (40).
      for (std::size_t i = every; i < labels.size(); i += every) {
        if (labels[i].rect.minX() < labels[i - every].rect.maxX() + kChartLabelGap) return true;
      }
      return false;
    };
    std::size_t every = 1;
    while (every < labels.size() && crowded(every)) ++every;
    // If labels crowd at every spacing, every reaches the label count and only the first label is
    // shown.
    for (std::size_t i = 0; i < labels.size(); i += every) {
      engine.place(*labels[i].label, labels[i].rect);
      labels[i].mark->labelShown = true;
    }
  }
  if (chart.yDomain) {
    // Lower values map to the plot's bottom edge and higher values to its top, because y grows
    // downward.
    const LinearScale scale{*chart.yDomain, plot.maxY(), plot.minY()};
    // Labels are placed greedily in mark order. A label whose bottom would reach below the top of
    // the last label shown is skipped, and no gap is required.
    double lastTop = std::numeric_limits<double>::infinity();
    for (ResolvedAxisMark& mark : chart.yMarks) {
      mark.position = scale.position(mark.value);
      mark.labelShown = false;
      if (!mark.label) continue;
      ResolvedNode& label = *node.children[*mark.label];
      const ui::Size s = idealSize(engine, label);
      const double y = std::clamp(mark.position - s.height / 2, frame.minY(),
                                  std::max(frame.minY(), frame.maxY() - s.height));
      label.laidOut = false;
      if (y + s.height > lastTop) continue;
      engine.place(label, ui::Rect::make(plot.maxX() + yLabelLeft, y, s.width, s.height));
      mark.labelShown = true;
      lastTop = y;
    }
  }

  // The background and the overlay are made anew from the proxy of this layout.
  node.children.resize(chart.labelCount);
  // The resize just above dropped the previous layout's background and overlay, so their indices
  // are cleared as well.
  chart.backgroundChild.reset();
  chart.overlayChild.reset();
  // The proxy is built after the plot frame is set, so the layers see this layout's plot.
  const ChartProxy proxy = chartProxy(node);
  auto addLayer = [&](const std::function<View(const ChartProxy&)>& make) {
    const std::size_t index = node.children.size();
    node.children.push_back(resolveSubtree(make(proxy), chart.environment, &node));
    ResolvedNode& layer = *node.children.back();
    // Each layer is offered the whole frame and centred in it, whatever size it takes.
    const ui::Size s = engine.sizeThatFits(layer, {frame.width(), frame.height()});
    engine.place(layer,
                 ui::Rect::make(frame.x() + (frame.width() - s.width) / 2,
                                frame.y() + (frame.height() - s.height) / 2, s.width, s.height));
    return index;
  };
  // Plates come only from the background and are collected again on every layout.
  chart.plates.clear();
  if (chart.plan && chart.plan->background) {
    chart.backgroundChild = addLayer(chart.plan->background);
    collectPlates(*node.children[*chart.backgroundChild], chart.plates);
  }
  if (chart.plan && chart.plan->overlay) chart.overlayChild = addLayer(chart.plan->overlay);
}

ChartProxy chartProxy(const ResolvedNode& node) {
  if (!node.chart) return {};
  const ResolvedChart& chart = *node.chart;
  // The plot is given relative to the chart's own origin: a chart at (10, 20) with its plot at
  // (10, 26) reports a plot at (0, 6).
  return ChartProxy(node.frame.size, chart.plotFrame.offsetBy(-node.frame.x(), -node.frame.y()),
                    chart.xDomain, chart.xIsDate, chart.yDomain);
}

}  // namespace corvane::widgets
