/*
 * Checks the locale-independent writers formatFixed and shortestDecimal against fixed cases, C
 * printf output, random bit patterns and a process locale that uses a decimal comma. It then
 * checks localizedDecimal, which follows a given locale or the current one, and the version and
 * variant fields of UUID::random. printfOracle supplies the reference text for fixed-point output.
 */
#include "platform/base/NumberFormat.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/LocalizedNumber.h"
#include "platform/foundation/UUID.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace corvane::foundation {
namespace {

std::string printfOracle(double value, int decimals) {
  // The first call only measures the length. The buffer gets one extra byte for the NUL that
  // snprintf writes, and pop_back removes it afterwards.
  int size = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  text.pop_back();
  return text;
}

TEST(NumberFormat, formatFixedMatchesCases) {
  struct Case {
    double value;
    int decimals;
    const char* expected;
  };
  // Exact halves go to the even digit: 0.25 to 0.2, 2.5 to 2, -1.5 to -2, 23.5 to 24. 0.15 is
  // stored just below a half, so it gives 0.1. Negative zero and negatives that round to zero keep
  // their minus sign. With -3 decimals, 0.5 gives "0".
  const Case cases[] = {
      {35.689499, 1, "35.7"}, {139.691711, 1, "139.7"}, {-2.100006, 1, "-2.1"},
      {-0.04, 1, "-0.0"},     {0.0, 1, "0.0"},          {-0.0, 1, "-0.0"},
      {0.25, 1, "0.2"},       {0.15, 1, "0.1"},         {2.5, 0, "2"},
      {-1.5, 0, "-2"},        {23.5, 0, "24"},          {1e20, 2, "100000000000000000000.00"},
      {0.5, -3, "0"},         {1.0 / 3.0, 3, "0.333"},  {-179.99999, 4, "-180.0000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.value << " with " << c.decimals);
    EXPECT_EQ(formatFixed(c.value, c.decimals), c.expected);
  }
}

TEST(NumberFormat, formatFixedAgreesWithCPrintf) {
  // Fixed seeds keep the random values the same on every run.
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> coordinate(-200.0, 200.0);
  for (int i = 0; i < 2000; ++i) {
    double value = coordinate(random);
    for (int decimals : {0, 1, 2, 6}) {
      ASSERT_EQ(formatFixed(value, decimals), printfOracle(value, decimals)) << value;
    }
  }
  // Covers subnormals, the largest finite double, and a value whose fraction is exact in binary.
  for (double value : {1e-310, 5e-324, 1.7976931348623157e308, -123456789.125}) {
    EXPECT_EQ(formatFixed(value, 3), printfOracle(value, 3)) << value;
  }
  // At 1100 decimals, far past any double's significant digits, the output must still match printf
  // digit for digit.
  EXPECT_EQ(formatFixed(1.0, 1100), printfOracle(1.0, 1100));
}

TEST(NumberFormat, shortestDecimalCases) {
  struct Case {
    double value;
    const char* expected;
  };
  // Output never uses an exponent and always has a decimal point: 35 becomes 35.0, 1e-05 becomes
  // 0.00001, and 1e21 is written out in full.
  const Case cases[] = {
      {35.0, "35.0"},
      {139.691711, "139.691711"},
      {-2.600006, "-2.600006"},
      {51.0, "51.0"},
      {0.1, "0.1"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1e-05, "0.00001"},
      {-1.5e-7, "-0.00000015"},
      {1e21, "1000000000000000000000.0"},
      {123456789012.5, "123456789012.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(shortestDecimal(c.value), c.expected);
  }
}

TEST(NumberFormat, shortestDecimalRoundTripsWithoutExponent) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::uint64_t> bits;
  int checked = 0;
  while (checked < 5000) {
    // Random 64-bit patterns reach every exponent range. NaN and infinities are skipped and do not
    // count toward the 5000.
    std::uint64_t raw = bits(random);
    double value;
    std::memcpy(&value, &raw, sizeof value);
    if (!std::isfinite(value)) continue;
    ++checked;
    std::string text = shortestDecimal(value);
    ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    ASSERT_NE(text.find('.'), std::string::npos) << text;
    // Reading the text back with strtod must give the same double, so the digits written are
    // enough to round-trip.
    ASSERT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
  }
}

TEST(NumberFormat, nonFiniteValuesHaveFixedText) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(formatFixed(nan, 1), "nan");
  EXPECT_EQ(formatFixed(-inf, 1), "-inf");
  // The sign of a NaN is dropped, while the sign of an infinity is kept.
  EXPECT_EQ(shortestDecimal(-nan), "nan");
  EXPECT_EQ(shortestDecimal(inf), "inf");
}

// A program that calls setlocale() must not see "35,7" in a service URL.
TEST(NumberFormat, ignoresTheProcessLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // The current name is copied, because setlocale may overwrite the string it returned on a later
  // call.
  std::string saved = previous ? previous : "C";
  const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"};
  const char* installed = nullptr;
  for (const char* name : commaLocales) {
    if (std::setlocale(LC_NUMERIC, name)) {
      installed = name;
      break;
    }
  }
  // Tries several common names for a comma locale and skips the test when none is installed.
  if (!installed) GTEST_SKIP() << "no locale with a decimal comma is installed";
  EXPECT_EQ(printfOracle(35.689499, 1), "35,7");  // the trap this guards against
  EXPECT_EQ(formatFixed(35.689499, 1), "35.7");
  EXPECT_EQ(shortestDecimal(35.5), "35.5");
  // Puts the saved locale back so later tests format under the original setting.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(LocalizedNumber, writesTheLocalesDecimalStyle) {
  struct Case {
    double value;
    const char* locale;
    const char* expected;
  };
  // Unlike formatFixed, output follows the locale: de_DE uses a comma, and en_US groups thousands,
  // drops a trailing .0 and keeps at most three fraction digits.
  const Case cases[] = {
      {27.5, "en_US", "27.5"}, {24.0, "en_US", "24"},      {-2.25, "en_US", "-2.25"},
      {27.5, "de_DE", "27,5"}, {1234.0, "en_US", "1,234"}, {0.12345, "en_US", "0.123"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(localizedDecimal(c.value, c.locale), c.expected);
  }
  DateFormatter::setCurrentLocaleForTesting("de_DE");
  // Without a locale argument the current locale applies, set here to de_DE and cleared
  // afterwards.
  EXPECT_EQ(localizedDecimal(0.5), "0,5");
  DateFormatter::setCurrentLocaleForTesting(std::nullopt);
}

TEST(UUID, randomIdentifiersAreVersion4AndDistinct) {
  const UUID a = UUID::random();
  const UUID b = UUID::random();
  EXPECT_NE(a, b);
  EXPECT_NE(a, UUID());
  const std::string text = a.uuidString();
  ASSERT_EQ(text.size(), 36u);
  // Index 14 holds the version digit and index 19 the variant, which must be one of 8, 9, A or B.
  EXPECT_EQ(text[14], '4');
  EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos);
  EXPECT_EQ(UUID().uuidString(), "00000000-0000-0000-0000-000000000000");
}

}  // namespace
}  // namespace corvane::foundation
