#pragma once

#include <cstdint>
#include <string>

namespace corvane::shared {

// Number texts every deliverable writes the same way, whatever the process locale: the
// decimal separator is always '.', there is no grouping. Pure; any thread.

// What printf("%.<decimals>f", value) gives in the C locale: 35.689499 with 1 decimal is
// "35.7", -0.04 is "-0.0" (the sign stays). Service URLs write coordinates with it.
std::string formatNumber(int decimals, double value);

// A double truncated toward zero into an integer; NaN gives 0, values beyond the range give
// the nearest limit instead of overflowing.
std::int64_t saturatingInteger(double value);

// x rounded to the nearest whole number, halves away from zero, then "%.0f": 2.5 -> "3",
// -2.5 -> "-3", -0.3 -> "-0".
std::string roundedText(double value);

// The shortest decimal text that reads back as the same double, with at least one digit
// after the point and never an exponent: 25.0 -> "25.0", 2.5 -> "2.5".
std::string decimalText(double value);

// The decimal text of an integer.
std::string integerText(std::int64_t value);

}  // namespace corvane::shared
