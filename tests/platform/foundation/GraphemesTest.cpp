#include "platform/foundation/Graphemes.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::foundation {
namespace {

TEST(GraphemesTest, countsAndKeepsUserPerceivedCharacters) {
  struct Case {
    std::string text;
    std::size_t count;
    std::string lastTwo;
    std::string withoutLast;  // after one backspace
  };
  const std::string family =
      "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
  const std::string eAcute = "e\xCC\x81";  // e + combining acute accent
  const Case cases[] = {
      {"", 0, "", ""},
      {"a", 1, "a", ""},
      {"Fair", 4, "ir", "Fai"},
      {"局部多云", 4, "多云", "局部多"},
      {"晴天", 2, "晴天", "晴"},
      {"caf" + eAcute, 4, "f" + eAcute, "caf"},
      {"x" + family + "y", 3, family + "y", "x" + family},
      {"ab\r\n", 3, "b\r\n", "ab"},  // CR LF is one character
      {"a\xFF"
       "b",
       3,
       "\xFF"
       "b",
       "a\xFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(graphemeCount(c.text), c.count);
    EXPECT_EQ(lastGraphemes(c.text, 2), c.lastTwo);
    EXPECT_EQ(droppingLastGrapheme(c.text), c.withoutLast);
  }
  EXPECT_EQ(lastGraphemes("abc", 0), "");
  EXPECT_EQ(lastGraphemes("abc", 9), "abc");
}

TEST(GraphemesTest, firstCharactersKeepClustersWhole) {
  const std::string eAcute = "e\xCC\x81";
  EXPECT_EQ(firstGraphemes("caf" + eAcute + "s", 4), "caf" + eAcute);
  EXPECT_EQ(firstGraphemes("局部多云", 2), "局部");
  EXPECT_EQ(firstGraphemes("abc", 9), "abc");
  EXPECT_EQ(firstGraphemes("abc", 0), "");
  EXPECT_EQ(firstGraphemes(std::string(100'000, 'x'), 256), std::string(256, 'x'));
}

TEST(GraphemesTest, bytesThatAreNotUtf8BecomeReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"Tokyo 東京 \xF0\x9F\x98\x80", "Tokyo 東京 \xF0\x9F\x98\x80"},  // valid: unchanged
      {"a\xFF"
       "b",
       "a" + r + "b"},
      {"\x80\xBF", r + r},                       // continuation bytes alone
      {"\xE6\x9D", r + r},                       // a character cut short at the end
      {"\xE6\x9Dx", r + r + "x"},                // ... and in the middle
      {"\xC0\xAF", r + r},                       // an overlong "/"
      {"\xE0\x80\xAF", r + r + r},               // another
      {"\xED\xA0\x80", r + r + r},               // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},       // past U+10FFFF
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},  // U+10FFFF itself
      // Long ASCII runs, read a word at a time, with the stray byte inside a word
      {"Llanfairpwllgwyngyll\xFF"
       "Tokyo, Japan 東京",
       "Llanfairpwllgwyngyll" + r + "Tokyo, Japan 東京"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(replacingInvalidUtf8(c.bytes), c.text);
  }
}

TEST(GraphemesTest, lowerCasesByUnicodesRules) {
  EXPECT_EQ(lowercased("TOKYO"), "tokyo");
  EXPECT_EQ(lowercased("ÉCOLE Zürich ΣΟΦΟΣ"), "école zürich σοφος");
  EXPECT_EQ(lowercased("東京 Ｔｏｋｙｏ"), "東京 ｔｏｋｙｏ");
}

}  // namespace
}  // namespace corvane::foundation
