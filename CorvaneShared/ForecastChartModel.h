#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneShared/ForecastPoints.h"

namespace corvane::shared {

// The rules of the temperature charts that the chart screen and the chart widgets share, as
// pure functions of points, dates and sizes. Where the two differ, the difference is a
// parameter (ForecastChartStyle). Dates are seconds since the Unix epoch; locales are
// identifiers ("en_US", "zh_CN") and zones IANA ids, "" meaning the current ones. Any thread.

// How two readings of a chart's points are told apart: the chart screen reads its points
// afresh for every drawing and touch, so it can only match them by date; the widgets key
// their marks by the points' ids.
enum class PointMatching { byDate, byId };

struct ForecastChartStyle {
  double domainMargin = 0;  // degrees added below the low and above the high
  PointMatching matching = PointMatching::byDate;
  double axisLabelSize = 0;  // points

  // The chart screen: 5 degrees, by date, 10-point axis labels.
  static ForecastChartStyle chartScreen() { return {5, PointMatching::byDate, 10}; }
  // A chart widget: 2 degrees, by id, labels of the family's size.
  static ForecastChartStyle widget(double axisLabelSize) {
    return {2, PointMatching::byId, axisLabelSize};
  }
};

// The y range of a chart: [low - margin, high + margin]. Never reversed: when the low
// exceeds the high (days whose minimum lies above every maximum, and no hours), the bounds
// are swapped so that the chart still draws.
struct TemperatureDomain {
  double lower = 0;
  double upper = 0;
  friend bool operator==(const TemperatureDomain&, const TemperatureDomain&) = default;
};
TemperatureDomain temperatureDomain(TemperatureBounds bounds, double margin);

// The index of the point whose date lies nearest to `date` (by the absolute difference in
// seconds); between equally near points the first in the list. nullopt for an empty list or
// no date.
std::optional<std::size_t> nearestPointIndex(const std::vector<Forecast>& points,
                                             std::optional<double> date);

bool samePoint(const Forecast& a, const Forecast& b, PointMatching matching);

// The selection after a tap that found `found` (nothing where the chart has no point): none
// when it matches what is selected, or when nothing was selected and nothing found; else
// `found`. A drag simply selects what it finds at every change.
std::optional<Forecast> selectionAfterTap(const std::optional<Forecast>& selected,
                                          const std::optional<Forecast>& found,
                                          PointMatching matching);

// Axis labels. The hourly and even-day rules read the value's hour and day of the month in
// UTC (in the locale's calendar), while the labels show the locale's own zone: at UTC+8 the
// hourly marks fall at 02, 08, 14 and 20 local time, and local midnights of odd days carry
// the even-day marks. nullopt: the value draws nothing (no grid line, tick or label).

// A mark only where the UTC hour is 0, 6, 12 or 18: the abbreviated weekday and the hour in
// the locale's clock ("Thu 02 PM", "Thu 14").
std::optional<std::string> hourlyAxisLabel(double date, std::string_view locale = {},
                                           std::string_view zone = {});
// Every day, or only days whose UTC day of the month is even: the two-digit day ("02").
std::optional<std::string> dailyAxisLabel(double date, bool evenDaysOnly,
                                          std::string_view locale = {}, std::string_view zone = {});
// The value truncated toward zero and `unit` after it: 17.5 -> "17°", -2.5 -> "-2°", -0.5 ->
// "0°". Values that are not finite or lie beyond the 64-bit range are written as their
// nearest integer limit (NaN as 0), never by an undefined conversion.
std::string temperatureAxisLabel(double value, std::string_view unit);

// The selection annotation of the chart screen: a rule through the selected hour or day and
// a box with its time and temperature above the plot.
inline constexpr double kAnnotationBoxWidth = 150;
struct AnnotationGeometry {
  double lineX = 0;       // the rule's centre, in the chart's coordinates
  double lineHeight = 0;  // the rule runs from the chart's top down to here
  double boxOffset = 0;   // the box's left edge
  friend bool operator==(const AnnotationGeometry&, const AnnotationGeometry&) = default;
};
// `startX` and `endX` are the plot positions of the selected interval's start and end (none:
// the chart could not place them; counted as 0); the plot's left edge and bottom and the
// chart's width are in chart coordinates. The rule stands mid-interval, mirrored for a
// right-to-left layout; the box is centred on it where it fits and held inside the chart
// otherwise.
AnnotationGeometry annotationGeometry(std::optional<double> startX, std::optional<double> endX,
                                      double plotMinX, double plotMaxY, double width,
                                      bool rightToLeft);

// The annotation's texts: the time (abbreviated month, day and hour for an hour; year,
// abbreviated month and day for a day, in the locale's order) and the value ("27.5 °", or
// "24 ~ 31 °" for a day), numbers in the locale's decimal format (at most three decimals).
std::string annotationTimeText(double date, bool daily, std::string_view locale = {},
                               std::string_view zone = {});
std::string annotationValueText(const Forecast& point, bool daily, std::string_view unit,
                                std::string_view locale = {});

}  // namespace corvane::shared
