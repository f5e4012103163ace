#pragma once

#include <optional>
#include <string_view>

namespace corvane::shared {

// Reads a service date-time "yyyy-MM-dd'T'HH:mm:ss" with the offset "+0800", "+08:00" or
// "Z" into seconds since the Unix epoch. The fields are always read in the Gregorian calendar
// with a POSIX locale, so a device set to another calendar reads the same instant; the offset
// fixes the instant, whatever the current time zone. Text of any other form gives nullopt.
std::optional<double> parseISODate(std::string_view text);

}  // namespace corvane::shared
