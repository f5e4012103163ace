#pragma once

#include <cstdint>
#include <optional>

namespace corvane::widgets {

// Whole numbers from doubles for labels, without the undefined behaviour of a plain cast on a
// value that is not finite or lies beyond the 64-bit range.

// Truncation toward zero when the result is a 64-bit integer (-0.5 gives 0); nullopt for NaN,
// the infinities and values at or beyond ±2^63.
std::optional<std::int64_t> checkedTruncation(double value);
// Truncation toward zero, saturating: NaN gives 0, values beyond the range (and the
// infinities) the nearest end of it.
std::int64_t saturatingTruncation(double value);

}  // namespace corvane::widgets
