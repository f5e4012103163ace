/*
 * Parses dotted version text, orders version texts with a comparison that reads digit runs as
 * numbers, and caches the app's own version from the main bundle. Version's ordering and
 * Semantic's tests both rest on numericCompare, while Version::parse only checks that the first
 * three dot-separated pieces are integers.
 */
#include "Corvane/foundation/Version.h"

#include <charconv>
#include <limits>
#include <vector>

#include "platform/foundation/Bundle.h"

namespace corvane::app {
namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The first `count` characters (all of a shorter text).
std::string_view prefix(std::string_view text, std::size_t count) {
  return text.substr(0, count);
}

// Examples: "+7" gives 7, "-0" gives 0, "", "-" and "7a" give nullopt, and "-9223372036854775808"
// gives the int64 minimum.
std::optional<std::int64_t> parseInteger(std::string_view piece) {
  // A leading "+" is a sign like "-"; from_chars only knows the latter.
  const bool negative = !piece.empty() && piece.front() == '-';
  if (!piece.empty() && (piece.front() == '+' || negative)) piece.remove_prefix(1);
  if (piece.empty() || !isDigit(piece.front())) return std::nullopt;
  // Read the magnitude unsigned so that the most negative value still fits.
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), magnitude);
  if (error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // A negative value may reach one past the int64 maximum; anything larger is out of range.
  if (magnitude > kMax + (negative ? 1 : 0)) return std::nullopt;
  if (negative)
    return magnitude == kMax + 1 ? std::numeric_limits<std::int64_t>::min()
                                 : -static_cast<std::int64_t>(magnitude);
  return static_cast<std::int64_t>(magnitude);
}

std::optional<std::string>& appVersionSlot() {
  static std::optional<std::string> slot;
  return slot;
}

}  // namespace

int numericCompare(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    // Example: "1.10" against "1.9" matches "1" and ".", then the runs "10" and "9" differ in
    // length, so the answer is 1; "1.01" and "1.1" compare equal.
    if (isDigit(a[i]) && isDigit(b[j])) {
      // Compare the two digit runs by value: skip leading zeros, then a longer run is larger,
      // and runs of the same length compare digit by digit.
      while (i < a.size() && a[i] == '0') ++i;
      while (j < b.size() && b[j] == '0') ++j;
      const std::size_t runA = i;
      const std::size_t runB = j;
      while (i < a.size() && isDigit(a[i])) ++i;
      while (j < b.size() && isDigit(b[j])) ++j;
      const std::string_view digitsA = a.substr(runA, i - runA);
      const std::string_view digitsB = b.substr(runB, j - runB);
      if (digitsA.size() != digitsB.size()) return digitsA.size() < digitsB.size() ? -1 : 1;
      if (const int order = digitsA.compare(digitsB); order != 0) return order < 0 ? -1 : 1;
      continue;
    }
    if (a[i] != b[j]) {
      return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
    }
    ++i;
    ++j;
  }
  // With one text a prefix of the other, the longer is larger: "1.0" is below "1.0.0".
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

std::optional<Version> Version::parse(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t dot = text.find('.', start);
    const std::size_t end = dot == std::string_view::npos ? text.size() : dot;
    // Empty pieces are dropped, so "1..2.3" reads as 1, 2, 3; pieces after the third are not
    // checked.
    if (end > start) pieces.push_back(text.substr(start, end - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (pieces.size() < 3) return std::nullopt;
  const auto major = parseInteger(pieces[0]);
  const auto minor = parseInteger(pieces[1]);
  const auto patch = parseInteger(pieces[2]);
  if (!major || !minor || !patch) return std::nullopt;
  // The whole text is kept, and ordering and equality use it, not the three numbers.
  return Version{*major, *minor, *patch, std::string(text)};
}

bool Version::less(const std::optional<Version>& a, const std::optional<Version>& b) {
  return a && b && *a < *b;
}

bool Version::greater(const std::optional<Version>& a, const std::optional<Version>& b) {
  return a && b && *a > *b;
}

// Equal only by text: "1.0.0" and "01.0.0" parse to the same numbers but differ here.
bool operator==(const Version& a, const Version& b) {
  return a.string == b.string;
}

bool operator<(const Version& a, const Version& b) {
  return a.string && b.string && numericCompare(*a.string, *b.string) < 0;
}

bool operator>(const Version& a, const Version& b) {
  return b < a;
}
bool operator<=(const Version& a, const Version& b) {
  return !(a > b);
}
bool operator>=(const Version& a, const Version& b) {
  return !(a < b);
}

std::string App::version() {
  auto& slot = appVersionSlot();
  // Read once from the bundle ("" when absent) and kept; setVersion replaces the kept value.
  if (!slot) {
    slot = foundation::Bundle::main().infoString("CFBundleShortVersionString").value_or("");
  }
  return *slot;
}

void App::setVersion(std::string version) {
  appVersionSlot() = std::move(version);
}

bool Semantic::isGreater(std::string_view first, std::string_view second) {
  // True when second sorts after first: isGreater("1.2.0", "1.10.0") is true.
  return numericCompare(second, first) > 0;
}

bool Semantic::isLess(std::string_view first, std::string_view second) {
  return first != second && !isGreater(first, second);
}

bool Semantic::isMajorChange(std::string_view first, std::string_view second) {
  // Only the first character is compared: "1.2.3" against "2.0.0" differs in it.
  return prefix(first, 1) != prefix(second, 1);
}

bool Semantic::isMinorChange(std::string_view first, std::string_view second) {
  // Example: "1.2.3" and "1.1.0" differ in their first three characters and "1.1.0" does not sort
  // after "1.2.3", so this is true.
  return prefix(first, 3) != prefix(second, 3) && first != second && !isGreater(first, second);
}

bool Semantic::isPatchChange(std::string_view first, std::string_view second) {
  return prefix(first, 5) != prefix(second, 5) && first != second && !isGreater(first, second);
}

Semantic::Case Semantic::compare(std::string_view first, std::string_view second) {
  if (first == second) return Case::same;
  if (isMajorChange(first, second)) return Case::major;
  if (isMinorChange(first, second)) return Case::minor;
  // Same first five characters end as unknown; otherwise "1.2.4" to "1.2.3" is a patch, while
  // "1.2.3" to "1.2.4" is unknown because the second sorts after the first.
  if (prefix(first, 5) == prefix(second, 5)) return Case::unknown;
  return isGreater(first, second) ? Case::unknown : Case::patch;
}

}  // namespace corvane::app
