#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::app {

// Compares two texts as the version helpers do: runs of decimal digits compare by their value
// ("1.10.0" is above "1.9.0", "02" equals "2"), every other character by its code. Pure.
int numericCompare(std::string_view a, std::string_view b);

// A version text such as "3.2.1" read into numbers, keeping the text it came from.
//
// Equality compares the texts only ("1.02.3" != "1.2.3"); order compares the texts
// numerically, so those two are neither below nor above each other. Both rules are kept on
// purpose; nothing in the app relies on them being consistent.
struct Version {
  std::int64_t major = 0;
  std::int64_t minor = 0;
  std::int64_t patch = 0;
  std::optional<std::string> string;

  // Splits at ".", leaving out empty pieces; needs at least three pieces whose first three
  // read as decimal integers (an optional sign allowed, no overflow). Later pieces are
  // ignored. nullopt otherwise.
  static std::optional<Version> parse(std::string_view text);

  // Between optional versions: false when either side is absent.
  static bool less(const std::optional<Version>& a, const std::optional<Version>& b);
  static bool greater(const std::optional<Version>& a, const std::optional<Version>& b);
};

bool operator==(const Version& a, const Version& b);
// Versions without text are neither below nor above anything.
bool operator<(const Version& a, const Version& b);
bool operator>(const Version& a, const Version& b);
bool operator<=(const Version& a, const Version& b);  // not greater
bool operator>=(const Version& a, const Version& b);  // not less

// The application's own version: settable, read on first use from the main bundle's
// "CFBundleShortVersionString" ("" when the bundle has none). Main thread.
class App {
 public:
  static std::string version();
  static void setVersion(std::string version);
};

// How a second version text differs from a first, by character positions: position 1 is
// the major number, 1 to 3 major and minor, 1 to 5 all three (texts of the form d.d.d). A
// text shorter than a position is compared as a whole. Pure.
struct Semantic {
  enum class Case { major, minor, patch, same, unknown };

  // The second text is numerically above the first.
  static bool isGreater(std::string_view first, std::string_view second);
  // False for equal texts; otherwise the second is not numerically above the first.
  static bool isLess(std::string_view first, std::string_view second);
  static bool isMajorChange(std::string_view first, std::string_view second);
  static bool isMinorChange(std::string_view first, std::string_view second);
  static bool isPatchChange(std::string_view first, std::string_view second);
  static Case compare(std::string_view first, std::string_view second);
};

}  // namespace corvane::app
