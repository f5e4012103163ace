/*
 * Tests Version::parse and Version comparison, numericCompare, the Semantic helpers and App's
 * version. Parsing needs three signed 64-bit numbers in dot-separated pieces and keeps the
 * original text. Equality compares that text, while ordering compares the numbers, so two versions
 * can be neither equal nor ordered. Semantic takes two version strings and reports which piece the
 * first one raised.
 */
#include "Corvane/foundation/Version.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace corvane::app {
namespace {

TEST(Version, parsesThreeNumericPiecesAndKeepsTheText) {
  const auto full = Version::parse("1.2.3.4");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->major, 1);
  EXPECT_EQ(full->minor, 2);
  EXPECT_EQ(full->patch, 3);
  EXPECT_EQ(full->string, "1.2.3.4");

  // The empty piece between the dots is skipped, so "2" and "3" still fill minor and patch.
  const auto gap = Version::parse("1..2.3");
  ASSERT_TRUE(gap);
  EXPECT_EQ(gap->patch, 3);

  // Leading signs are accepted, and the lowest 64-bit value parses without overflow.
  const auto signedPieces = Version::parse("+1.-2.-9223372036854775808");
  ASSERT_TRUE(signedPieces);
  EXPECT_EQ(signedPieces->major, 1);
  EXPECT_EQ(signedPieces->minor, -2);
  EXPECT_EQ(signedPieces->patch, std::numeric_limits<std::int64_t>::min());

  // Rejected inputs: fewer than three numbers, letters, empty pieces only, a patch one past the
  // 64-bit maximum, and a space inside a piece.
  for (const char* bad :
       {"1.2", "a.b.c", "1.2.x", "", "...", "1.2.9223372036854775808", "1. 2.3"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Version::parse(bad));
  }
}

TEST(Version, equalityByTextOrderByNumbers) {
  // "1.02.3" and "1.2.3" have equal numbers but different text. So == is false, < and > are false,
  // and <= and >= are true.
  const Version padded = *Version::parse("1.02.3");
  const Version plain = *Version::parse("1.2.3");
  EXPECT_FALSE(padded == plain);
  EXPECT_FALSE(padded < plain);
  EXPECT_FALSE(padded > plain);
  EXPECT_TRUE(padded <= plain);
  EXPECT_TRUE(padded >= plain);

  EXPECT_TRUE(*Version::parse("1.9.0") < *Version::parse("1.10.0"));
  EXPECT_TRUE(*Version::parse("2.0.0") > *Version::parse("1.99.99"));

  // An absent version is never equal to a present one, and neither less(absent, x) nor greater(x,
  // absent) holds.
  const std::optional<Version> absent;
  EXPECT_TRUE(std::optional<Version>(plain) == plain);
  EXPECT_FALSE(absent == plain);
  EXPECT_FALSE(Version::less(absent, plain));
  EXPECT_FALSE(Version::greater(plain, absent));
  EXPECT_TRUE(Version::less(padded, *Version::parse("1.2.4")));
}

// numericCompare reads each digit run as a number: 9 < 10 and 02 == 2. Letters compare as
// characters, a shorter text that is a prefix sorts first, and runs longer than 64 bits still
// compare by value.
TEST(Version, numericCompareReadsDigitRunsByValue) {
  EXPECT_LT(numericCompare("1.9.0", "1.10.0"), 0);
  EXPECT_EQ(numericCompare("1.02.3", "1.2.3"), 0);
  EXPECT_GT(numericCompare("1.2.3b", "1.2.3a"), 0);
  EXPECT_LT(numericCompare("1.2", "1.2.0"), 0);
  EXPECT_GT(numericCompare("100000000000000000000001", "99999999999999999999999"), 0);
}

TEST(Version, semanticComparison) {
  struct Case {
    const char* first;
    const char* second;
    Semantic::Case expected;
  };
  // The result names the highest piece where the first version is larger. When the first is
  // smaller at any piece, the result is unknown rather than a downgrade.
  const Case cases[] = {
      {"2.0.0", "1.9.9", Semantic::Case::major}, {"1.3.0", "1.2.9", Semantic::Case::minor},
      {"1.2.4", "1.2.3", Semantic::Case::patch}, {"1.2.3", "1.2.4", Semantic::Case::unknown},
      {"1.2.3", "1.2.3", Semantic::Case::same},  {"1.2.9", "1.3.0", Semantic::Case::unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " -> " + c.second);
    EXPECT_EQ(Semantic::compare(c.first, c.second), c.expected);
  }
  // isGreater(a, b) is true when b is the larger version, and isLess(a, b) when b is the smaller
  // one.
  EXPECT_TRUE(Semantic::isGreater("1.2.3", "1.2.4"));
  EXPECT_FALSE(Semantic::isLess("1.2.3", "1.2.3"));
  EXPECT_TRUE(Semantic::isLess("1.2.4", "1.2.3"));
  EXPECT_TRUE(Semantic::isMinorChange("1.3.0", "1.2.9"));
  EXPECT_FALSE(Semantic::isMinorChange("1.2.9", "1.3.0"));
}

TEST(Version, appVersionComesFromTheBundleAndCanBeSet) {
  // The bundle's version parses as a Version, and setVersion replaces what App::version returns.
  EXPECT_TRUE(Version::parse(App::version()));
  App::setVersion("9.9.9");
  EXPECT_EQ(App::version(), "9.9.9");
}

}  // namespace
}  // namespace corvane::app
