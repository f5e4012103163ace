#pragma once

namespace corvane::widgets {

// A gauge's numbers as it shows them. Built from any three doubles without trapping: the
// range is ordered (an inverted range [5, 0] becomes [0, 5]), a bound that is NaN counts as
// 0, a value that is NaN stands at the lower bound, and the value is clamped into the range.
// `fraction` is where the value stands in the range, 0...1; a range of zero width (or one
// too wide to measure) gives 0.
struct GaugeValue {
  double value = 0;
  double lower = 0;
  double upper = 0;
  double fraction = 0;

  static GaugeValue make(double value, double lower, double upper);
  friend bool operator==(const GaugeValue&, const GaugeValue&) = default;
};

}  // namespace corvane::widgets
