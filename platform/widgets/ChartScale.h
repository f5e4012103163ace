#pragma once

#include <optional>
#include <vector>

#include "platform/foundation/Calendar.h"

namespace corvane::widgets {

// The closed range of values one axis of a chart shows. Always ordered and finite.
struct ChartDomain {
  double lower = 0;
  double upper = 1;

  // [a, b] as a chart can draw it: bounds given the wrong way round are swapped (a domain is
  // never reversed), a bound that is not finite is replaced by the other one (both: 0), and a
  // range of no width is widened by `emptyPadding` on each side.
  static ChartDomain closed(double a, double b, double emptyPadding = 1.0);
  double width() const { return upper - lower; }
  bool contains(double value) const { return value >= lower && value <= upper; }
  friend bool operator==(const ChartDomain&, const ChartDomain&) = default;
};

// The smallest domain that holds every finite value of `values` (nullopt when there is none),
// as closed() makes it: one distinct value gets `emptyPadding` on each side.
std::optional<ChartDomain> dataDomain(const std::vector<double>& values, double emptyPadding);

// "Nice" values for an axis over `domain`: the multiples of a step of 1, 2 or 5 × 10^k that lie
// in it, the step being the one of these nearest to the domain's width over desiredCount - 1.
// Values are in rising order and as decimal as the step (steps of 0.1 give 0.3, not
// 0.30000000000000004); none for a domain so wide that they would be far too many.
std::vector<double> niceAxisValues(ChartDomain domain, int desiredCount = 5);
// The step niceAxisValues uses.
double niceStep(ChartDomain domain, int desiredCount);

// The instants in `domain` that start a `count`-hour or `count`-day stride in `calendar`:
// every hour (or day) boundary from the first one at or after the domain's start, stepping
// `count` units at a time, to the domain's end. At most `limit` values; none when count < 1.
std::vector<double> calendarStrideValues(ChartDomain domain, foundation::CalendarUnit unit,
                                         int count, const foundation::Calendar& calendar,
                                         std::size_t limit = 1000);

// A linear map from a domain onto a stretch of the screen: lower to `start`, upper to `end`
// (`end` may lie before `start`, as on a y axis that points up).
struct LinearScale {
  ChartDomain domain;
  double start = 0;
  double end = 1;

  double position(double value) const;
  double value(double position) const;
};

}  // namespace corvane::widgets
