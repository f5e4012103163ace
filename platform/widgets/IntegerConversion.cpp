#include "platform/widgets/IntegerConversion.h"

#include <cmath>
#include <limits>

namespace corvane::widgets {

namespace {

// 2^63: the first double above the int64 range; -2^63 is the lowest int64 itself.
constexpr double kTwoToThe63 = 9223372036854775808.0;

}  // namespace

std::optional<std::int64_t> checkedTruncation(double value) {
  // Written so that NaN fails the test too.
  if (!(value >= -kTwoToThe63 && value < kTwoToThe63)) return std::nullopt;
  return static_cast<std::int64_t>(std::trunc(value));
}

std::int64_t saturatingTruncation(double value) {
  if (std::isnan(value)) return 0;
  if (auto exact = checkedTruncation(value)) return *exact;
  return value > 0 ? std::numeric_limits<std::int64_t>::max()
                   : std::numeric_limits<std::int64_t>::min();
}

}  // namespace corvane::widgets
