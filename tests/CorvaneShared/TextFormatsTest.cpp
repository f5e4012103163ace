/*
 * Tests the shared text helpers. Number formatting matches printf in the C locale, rounding is
 * away from zero, and conversion to an integer saturates. The tests also check detection of
 * characters in the CJK Unified Ideographs block, the fixed mapping from localization to language
 * code, and ISO 8601 dates in each offset form.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>

#include "CorvaneShared/ChineseText.h"
#include "CorvaneShared/ISODate.h"
#include "CorvaneShared/LanguageCode.h"
#include "CorvaneShared/NumberText.h"

namespace corvane::shared {
namespace {

// The reference that formatNumber must match character for character.
std::string printfOneDecimal(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

TEST(NumberText, formatNumberWritesWhatPrintfWritesInTheCLocale) {
  // The values include near-halves such as 0.15. That double lies just below the half, so printf
  // writes "0.1", and formatNumber must give the same.
  const double values[] = {35.689499, 139.691711, -2.100006, -0.04,   0.0,   -0.0, 31.0,
                           0.05,      0.15,       0.25,      -179.95, 89.99, 1e-7, 123456789.96};
  for (double value : values) {
    SCOPED_TRACE(value);
    EXPECT_EQ(formatNumber(1, value), printfOneDecimal(value));
  }
  EXPECT_EQ(formatNumber(1, -0.04), "-0.0");
  // With zero decimals, the exact half 2.5 is written as "2", following printf rather than
  // rounding away from zero.
  EXPECT_EQ(formatNumber(0, 2.5), "2");
  EXPECT_EQ(formatNumber(3, 1.0), "1.000");
}

// Unlike formatNumber, halves go away from zero (2.5 gives "3"), and a negative value that rounds
// to zero keeps its sign as "-0".
TEST(NumberText, roundedTextRoundsHalvesAwayFromZeroAndKeepsNegativeZero) {
  EXPECT_EQ(roundedText(2.5), "3");
  EXPECT_EQ(roundedText(-2.5), "-3");
  EXPECT_EQ(roundedText(2.49), "2");
  EXPECT_EQ(roundedText(-0.3), "-0");
  EXPECT_EQ(roundedText(0.0), "0");
}

// decimalText keeps one decimal for whole numbers and writes every digit the value needs
// otherwise.
TEST(NumberText, decimalAndIntegerTexts) {
  EXPECT_EQ(decimalText(25.0), "25.0");
  EXPECT_EQ(decimalText(2.5), "2.5");
  EXPECT_EQ(decimalText(139.691711), "139.691711");
  EXPECT_EQ(integerText(-42), "-42");
}

// The fraction is cut off toward zero and NaN gives 0. 9.3e18 is past the int64 maximum of about
// 9.22e18, so it clamps, and -2^63 is exactly representable, so it gives the minimum.
TEST(NumberText, integerConversionTruncatesAndSaturates) {
  using Limits = std::numeric_limits<std::int64_t>;
  EXPECT_EQ(saturatingInteger(2.9), 2);
  EXPECT_EQ(saturatingInteger(-2.9), -2);
  EXPECT_EQ(saturatingInteger(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(saturatingInteger(std::numeric_limits<double>::infinity()), Limits::max());
  EXPECT_EQ(saturatingInteger(-std::numeric_limits<double>::infinity()), Limits::min());
  EXPECT_EQ(saturatingInteger(9.3e18), Limits::max());
  EXPECT_EQ(saturatingInteger(-9223372036854775808.0), Limits::min());
}

// Only code points from U+4E00 to U+9FFF count. Neighbours just outside the block, kana, and a
// cut-off UTF-8 sequence do not.
TEST(ChineseText, holdsAHanCharacterOfTheUnifiedBlock) {
  struct Case {
    std::string_view text;
    bool chinese;
  };
  const Case cases[] = {
      {"", false},          {"Tokyo", false}, {"东京", true},
      {"Tokyo 東京", true}, {"\u4E00", true},  // first of the block
      {"\u9FFF", true},                        // last of the block
      {"\u4DFF", false},                       // just before
      {"\uA000", false},                       // just after
      {"\u3042", false},                       // hiragana
      {"\xE4\xB8", false},                     // a truncated sequence
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(containsChinese(c.text), c.chinese);
  }
}

// Only exact, case-sensitive rows map. "zh-Hant" gives "zhtw" but "zh-Hant-TW" gives "en", and
// every unknown or upper-case form falls back to "en".
TEST(LanguageCode, exactRowsAndEnglishForEverythingElse) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"en-US", "en"},      {"en-CN", "en"},        {"en", "en"},         {"zh-Hans-CN", "zhcn"},
      {"zh-Hans", "zhcn"},  {"zh-Hans-US", "zhcn"}, {"zh-Hans-HK", "en"}, {"zh-Hant", "zhtw"},
      {"zh-Hant-TW", "en"}, {"zh-Hant-HK", "en"},   {"zh-Hant-CN", "cn"}, {"zh-TW", "cn"},
      {"zh-HK", "cn"},      {"zh", "en"},           {"tr", "en"},         {"ZH-HANS", "en"},
      {"", "en"},
  };
  for (const auto& [localization, code] : cases) {
    SCOPED_TRACE(std::string(localization));
    EXPECT_EQ(languageCodeFor(localization), code);
  }
}

// The offsets "+0800" and "+08:00" and a "Z" suffix all give the same instant. A date without a
// time gives nothing, and so does empty text.
TEST(ISODate, readsEveryOffsetFormAndRejectsOtherText) {
  // 2022-09-01T15:00:00Z
  constexpr double kInstant = 1662044400.0;
  EXPECT_EQ(parseISODate("2022-09-01T23:00:00+0800"), kInstant);
  EXPECT_EQ(parseISODate("2022-09-01T23:00:00+08:00"), kInstant);
  EXPECT_EQ(parseISODate("2022-09-01T15:00:00Z"), kInstant);
  EXPECT_EQ(parseISODate("2022-09-01"), std::nullopt);
  EXPECT_EQ(parseISODate(""), std::nullopt);
}

}  // namespace
}  // namespace corvane::shared
