#include "CorvaneShared/NumberText.h"

#include <cmath>
#include <limits>

#include "platform/base/NumberFormat.h"

namespace corvane::shared {

std::string formatNumber(int decimals, double value) {
  return foundation::formatFixed(value, decimals);
}

std::int64_t saturatingInteger(double value) {
  using Limits = std::numeric_limits<std::int64_t>;
  if (std::isnan(value)) return 0;
  // 2^63 is exactly representable; anything at or above it does not fit.
  constexpr double kTwoPow63 = 9223372036854775808.0;
  if (value >= kTwoPow63) return Limits::max();
  if (value < -kTwoPow63) return Limits::min();
  return static_cast<std::int64_t>(value);
}

std::string roundedText(double value) {
  // std::round rounds halves away from zero and keeps the sign of a negative value that
  // rounds to zero, which "%.0f" then writes as "-0".
  return foundation::formatFixed(std::round(value), 0);
}

std::string decimalText(double value) {
  return foundation::shortestDecimal(value);
}

std::string integerText(std::int64_t value) {
  return std::to_string(value);
}

}  // namespace corvane::shared
