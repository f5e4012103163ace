/*
 * Turns any three doubles into a GaugeValue: NaN bounds become 0, the range is ordered, and the
 * value is clamped.
 */
#include "platform/widgets/GaugeValue.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace corvane::widgets {

GaugeValue GaugeValue::make(double value, double lower, double upper) {
  GaugeValue g;
  g.lower = std::isnan(lower) ? 0.0 : lower;
  g.upper = std::isnan(upper) ? 0.0 : upper;
  if (g.upper < g.lower) std::swap(g.lower, g.upper);
  g.value = std::isnan(value) ? g.lower : std::clamp(value, g.lower, g.upper);
  const double width = g.upper - g.lower;
  // For example, range [0, 4] with value 1 gives fraction 0.25; a zero or infinite width leaves it
  // 0.
  if (width > 0 && std::isfinite(width)) {
    g.fraction = std::clamp((g.value - g.lower) / width, 0.0, 1.0);
  }
  return g;
}

}  // namespace corvane::widgets
