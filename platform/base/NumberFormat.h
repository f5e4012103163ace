#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::foundation {

// Locale-independent number text: the decimal separator is always '.', there is no grouping,
// and neither setlocale() nor the environment changes a digit. Thread-safe, no allocation
// beyond the result.

// Exactly what printf("%.*f", decimals, value) gives in the C locale, including the sign of
// a negative value that rounds to zero (-0.04 with 1 decimal gives "-0.0") and round-half-
// even on exact binary ties (0.25 -> "0.2"). Negative `decimals` count as 0. Non-finite
// values give "nan", "inf" or "-inf".
std::string formatFixed(double value, int decimals);

// The shortest decimal text that reads back as the same double, with at least one digit
// after the '.', never with an exponent: 35.0 -> "35.0", 139.691711 -> "139.691711",
// 1e-05 -> "0.00001", 1e21 -> "1000000000000000000000.0", -0.0 -> "-0.0". Non-finite values
// give "nan", "inf" or "-inf".
std::string shortestDecimal(double value);

// Reads a fixed-point decimal: an optional leading '-', digits and at most one '.' ("12",
// "-33.86", ".5", "7."), with at least one digit. No sign '+', exponent, space, "inf" or
// "nan". Nothing when the text is anything else.
std::optional<double> parseFixedDecimal(std::string_view text);

}  // namespace corvane::foundation
