/*
 * Works out the domains a chart's axes show and the values they mark. closed turns any two bounds
 * into an ordered, finite, non-empty range, and dataDomain feeds it the extremes of the finite
 * data. niceStepFor picks a 1-2-5 step that both niceStep and niceAxisValues use.
 * calendarStrideValues steps through hour or day boundaries instead, and LinearScale maps between
 * a domain and a stretch of the screen.
 */
#include "platform/widgets/ChartScale.h"

#include <algorithm>
#include <cmath>

namespace corvane::widgets {

ChartDomain ChartDomain::closed(double a, double b, double emptyPadding) {
  // Both bounds are finite after these two lines: a falls back to b (or 0), then b falls back to
  // a, so two infinities become [0, 0] and are padded below.
  if (!std::isfinite(a)) a = std::isfinite(b) ? b : 0.0;
  if (!std::isfinite(b)) b = a;
  if (b < a) std::swap(a, b);
  // A point range is padded: 5 and 5 with padding 1 give [4, 6]; a padding that is not positive
  // and finite counts as 1.
  if (!(b - a > 0) || !std::isfinite(b - a)) {
    // No width (or none that can be measured): centre what there is.
    const double pad = std::isfinite(emptyPadding) && emptyPadding > 0 ? emptyPadding : 1.0;
    // The bounds are finite but so far apart that their difference overflows (-1e308 and 1e308);
    // clamping each one to ±1e300 gives a measurable width of 2e300.
    if (!std::isfinite(b - a)) return {std::max(a, -1e300), std::min(b, 1e300)};
    return {a - pad, b + pad};
  }
  return {a, b};
}

std::optional<ChartDomain> dataDomain(const std::vector<double>& values, double emptyPadding) {
  std::optional<double> low, high;
  for (double v : values) {
    if (!std::isfinite(v)) continue;
    if (!low || v < *low) low = v;
    if (!high || v > *high) high = v;
  }
  // Empty input, or input with no finite value, has no domain.
  if (!low) return std::nullopt;
  return ChartDomain::closed(*low, *high, emptyPadding);
}

namespace {

// A step of `nice` × 10^exponent, nice being 1, 2, 5 or 10.
struct NiceStep {
  double nice = 1;
  int exponent = 0;
  double value() const {
    return exponent >= 0 ? nice * std::pow(10.0, exponent) : nice / std::pow(10.0, -exponent);
  }
  // k steps, computed so that decimal steps give the decimal value (3 × 0.1 is 0.3).
  double times(double k) const {
    return exponent >= 0 ? k * nice * std::pow(10.0, exponent)
                         : k * nice / std::pow(10.0, -exponent);
  }
};

std::optional<NiceStep> niceStepFor(ChartDomain domain, int desiredCount) {
  // desiredCount values span desiredCount - 1 intervals; at least one, so a count of 0 or 1 does
  // not divide by zero.
  const int intervals = std::max(1, desiredCount - 1);
  const double raw = domain.width() / intervals;
  if (!(raw > 0) || !std::isfinite(raw)) return std::nullopt;
  // Example: width 37 with desiredCount 5 gives raw 9.25, exponent 0 and fraction 9.25, so the
  // step is 10 × 10^0 = 10.
  const int exponent = static_cast<int>(std::floor(std::log10(raw)));
  const double fraction = raw / std::pow(10.0, exponent);
  // The nearest of 1, 2, 5 and 10 (on a rough logarithmic scale).
  double nice = 10;
  if (fraction < 1.5) {
    nice = 1;
  } else if (fraction < 3) {
    nice = 2;
  } else if (fraction < 7) {
    nice = 5;
  }
  return NiceStep{nice, exponent};
}

}  // namespace

double niceStep(ChartDomain domain, int desiredCount) {
  const auto step = niceStepFor(domain, desiredCount);
  return step ? step->value() : 1.0;
}

std::vector<double> niceAxisValues(ChartDomain domain, int desiredCount) {
  std::vector<double> values;
  const auto step = niceStepFor(domain, desiredCount);
  if (!step) return values;
  const double size = step->value();
  // The 1e-9 slack keeps bounds that are multiples of the step: 0.3 / 0.1 is 2.9999999999999996,
  // and without it floor would drop 0.3.
  const double first = std::ceil(domain.lower / size - 1e-9);
  const double last = std::floor(domain.upper / size + 1e-9);
  if (!std::isfinite(first) || !std::isfinite(last) || last < first) return values;
  // The step keeps the count near the desired one; the cap only guards odd input.
  if (last - first + 1 > 2.0 * std::max(desiredCount, 2) + 1) return values;
  for (double k = first; k <= last; k += 1) {
    const double v = step->times(k);
    values.push_back(v == 0 ? 0.0 : v);  // no "-0"
  }
  return values;
}

std::vector<double> calendarStrideValues(ChartDomain domain, foundation::CalendarUnit unit,
                                         int count, const foundation::Calendar& calendar,
                                         std::size_t limit) {
  std::vector<double> values;
  if (count < 1) return values;
  // The boundary at or before the domain's start; if it lies before, the next single unit is
  // taken, and the stride of count units starts from there.
  double value = calendar.startOf(unit, domain.lower);
  if (value < domain.lower) value = calendar.adding(unit, 1, value);
  while (value <= domain.upper && values.size() < limit) {
    values.push_back(value);
    const double next = calendar.adding(unit, count, value);
    // Stops when adding does not advance the instant, so the loop always ends.
    if (!(next > value)) break;
    value = next;
  }
  return values;
}

double LinearScale::position(double value) const {
  const double w = domain.width();
  // A domain with no width puts every value at start.
  if (!(w > 0)) return start;
  return start + (value - domain.lower) / w * (end - start);
}

double LinearScale::value(double position) const {
  const double span = end - start;
  // An empty screen stretch maps every position to the domain's lower bound.
  if (span == 0) return domain.lower;
  return domain.lower + (position - start) / span * domain.width();
}

}  // namespace corvane::widgets
