#include "platform/base/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace corvane::foundation {

namespace {

std::string nonFinite(double value) {
  if (std::isnan(value)) return "nan";
  return value < 0 ? "-inf" : "inf";
}

}  // namespace

std::string formatFixed(double value, int decimals) {
  if (!std::isfinite(value)) return nonFinite(value);
  // Past 1074 decimals every digit of a double is written already; printf pads with zeros.
  const int digits = std::clamp(decimals, 0, 1074);
  const int padding = std::max(decimals, 0) - digits;
  // Sign, 309 integer digits, the point and the decimals.
  std::string text(static_cast<std::size_t>(digits) + 320, '\0');
  auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), value,
                                 std::chars_format::fixed, digits);
  if (ec != std::errc()) return {};
  text.resize(static_cast<std::size_t>(end - text.data()));
  text.append(static_cast<std::size_t>(padding), '0');
  return text;
}

std::string shortestDecimal(double value) {
  if (!std::isfinite(value)) return nonFinite(value);
  // Fixed notation without a precision is the shortest round-trip text, never an exponent.
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) return {};
  std::string text(buffer, end);
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

std::optional<double> parseFixedDecimal(std::string_view text) {
  std::size_t digits = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (!(c == '-' && i == 0) && c != '.') {
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  double value = 0;
  // A second '.' stops the conversion early, which the end check refuses.
  auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace corvane::foundation
