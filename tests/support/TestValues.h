#pragma once

#include <limits>

// Values many suites build their cases on.
namespace corvane::testing {

inline constexpr double kHour = 3600;
inline constexpr double k20220901T1500Z = 1662044400.0;  // 23:00 in Shanghai
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace corvane::testing
