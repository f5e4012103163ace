#pragma once

#include <string>
#include <string_view>

namespace corvane::foundation {

// A number as a locale writes it for people, in the locale's default decimal style: its
// digits, decimal separator and grouping, and at most three fraction digits, with trailing
// zeros dropped: 27.5 is "27.5" in en_US and "27,5" in de_DE, 1234 is "1,234" in en_US.
// `localeId` "" means the current locale (DateFormatter::currentLocaleIdentifier()). A value
// that is not finite gives the locale's own symbol (NaN, ∞). Any thread.
std::string localizedDecimal(double value, std::string_view localeId = {});

}  // namespace corvane::foundation
