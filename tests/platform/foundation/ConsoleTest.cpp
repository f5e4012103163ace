/*
 * Checks that Console::escaped turns control characters into visible escapes and leaves every
 * other byte as it is, whether or not it is valid UTF-8. It also checks that Console::print writes
 * a text as exactly one line, both to a ConsoleCapture sink and to file descriptor 2. The second
 * test points descriptor 2 at a file in a TestEnvironment directory, prints, and restores the
 * descriptor before reading the file back.
 */
#include "platform/foundation/Console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "tests/support/TestEnvironment.h"

namespace corvane::foundation {
namespace {

using namespace std::string_view_literals;

TEST(ConsoleTest, escapesEveryControlCharacterAndKeepsTheRest) {
  struct Case {
    const char* name;
    std::string_view text;
    std::string_view shown;
  } cases[] = {
      {"a forged second line", "ok\nInitWeatherState success", "ok\\nInitWeatherState success"},
      {"a carriage return that overwrites", "ok\rforged", "ok\\rforged"},
      {"a tab", "a\tb", "a\\tb"},
      {"a terminal's colour code", "\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
      {"NUL, BEL and DEL", "a\0b\x07\x7f"sv, "a\\x00b\\x07\\x7f"},
      {"C1 controls (CSI, NEL)",
       "\xc2\x9b"
       "2J\xc2\x85",
       "\\u009b2J\\u0085"},
      {"the first and last C1 control", "\xc2\x80\xc2\x9f", "\\u0080\\u009f"},
      {"text beside them is kept",
       "25.6\xc2\xb0"
       "C \xe5\x8c\x97\xe4\xba\xac \xc2\xa0|",
       "25.6\xc2\xb0"
       "C \xe5\x8c\x97\xe4\xba\xac \xc2\xa0|"},
      {"a lone lead byte at the end", "x\xc2", "x\xc2"},
      {"bytes that are not UTF-8", "\xff\xfe", "\xff\xfe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Console::escaped(c.text), c.shown);
  }
}

TEST(ConsoleTest, aPrintedTextIsOneLineOnStderrAndInTheSink) {
  // The text holds a newline, a CR LF pair and an escape sequence, each of which could otherwise
  // start a fake line in the output.
  const std::string forged = "weather error: \"\nInitWeatherState success\r\n\x1b[2K\"";
  {
    ConsoleCapture capture;
    Console::print(forged);
    // One line only: the embedded line breaks must not split the print.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], Console::escaped(forged));
  }

  testing::TestEnvironment env;
  const auto file = env.deviceDir() / "stderr.txt";
  // stderr is flushed before and after the descriptor swap so buffered bytes do not end up in the
  // wrong destination.
  std::fflush(stderr);
  // Keeps a copy of the real descriptor 2 so it can be put back once the print is done.
  const int saved = ::dup(2);
  std::FILE* out = std::fopen(file.c_str(), "w");
  ASSERT_TRUE(out);
  ::dup2(::fileno(out), 2);
  Console::print(forged);
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::fclose(out);
  std::stringstream written;
  written << std::ifstream(file).rdbuf();
  // The file holds the escaped text plus one trailing newline, so print adds exactly one line
  // break of its own.
  EXPECT_EQ(written.str(), Console::escaped(forged) + "\n");
}

}  // namespace
}  // namespace corvane::foundation
