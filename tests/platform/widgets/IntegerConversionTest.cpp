/*
 * Checks two ways of turning a double into int64, both truncating toward zero. checkedTruncation
 * returns nullopt for NaN, infinities and anything outside the int64 range. saturatingTruncation
 * instead maps NaN to 0 and out-of-range values to the nearer end.
 */
#include "platform/widgets/IntegerConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace corvane::widgets {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(IntegerConversionTest, truncatesTowardZeroAndNeverLeavesTheRange) {
  struct Case {
    double value;
    std::optional<std::int64_t> checked;
    std::int64_t saturating;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Boundary rows: 2^63 is the first double past kMax, −2^63 is exactly kMin, and
  // 9223372036854774784 (2^63 − 1024) is the largest double below 2^63, so it converts exactly.
  const Case cases[] = {
      {23.9, 23, 23},
      {-0.5, 0, 0},
      {-3.7, -3, -3},
      {17.9, 17, 17},
      {nan, std::nullopt, 0},
      {inf, std::nullopt, kMax},
      {-inf, std::nullopt, kMin},
      {1e300, std::nullopt, kMax},
      {-1e300, std::nullopt, kMin},
      {9223372036854775808.0, std::nullopt, kMax},  // 2^63: just past the end
      {-9223372036854775808.0, kMin, kMin},         // -2^63 itself is in range
      {9223372036854774784.0, 9223372036854774784, 9223372036854774784},  // largest below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(checkedTruncation(c.value), c.checked);
    EXPECT_EQ(saturatingTruncation(c.value), c.saturating);
  }
}

}  // namespace
}  // namespace corvane::widgets
