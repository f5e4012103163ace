#include "Corvane/device/StationReading.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "platform/security/Utf8.h"

namespace corvane::app {

namespace {

std::vector<std::string_view> splitAtCommas(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const auto comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) return parts;
    start = comma + 1;
  }
}

// A decimal number as the whole text ("25.6", "-10.5", "+3", "1e2", "inf", "nan"); no spaces.
std::optional<double> decimal(std::string_view text) {
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') {
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (end != text.data() + text.size()) return std::nullopt;
  // Out of range means the number is too large (or small) for a double: not finite.
  if (error == std::errc::result_out_of_range) return HUGE_VAL;
  if (error != std::errc()) return std::nullopt;
  return value;
}

}  // namespace

std::string stationText(const bluetooth::Bytes& value) {
  if (!security::isValidUtf8(value)) return "0,0";
  return std::string(value.begin(), value.end());
}

std::optional<StationReading> stationReading(std::string_view text, bool fahrenheit) {
  if (text.size() > kMaximumReadingBytes) return std::nullopt;
  const auto parts = splitAtCommas(text);
  if (parts.size() != 2) return std::nullopt;
  const auto celsius = decimal(parts[0]);
  if (celsius && !std::isfinite(*celsius)) return std::nullopt;
  if (!fahrenheit) return StationReading{std::string(parts[0]), std::string(parts[1])};
  if (!celsius) return std::nullopt;
  const double degrees = std::trunc(*celsius * 1.8 + 32);
  // Only whole numbers that fit; the conversion of anything else is undefined.
  if (!(degrees > -9.2e18 && degrees < 9.2e18)) return std::nullopt;
  return StationReading{std::to_string(static_cast<long long>(degrees)), std::string(parts[1])};
}

}  // namespace corvane::app
