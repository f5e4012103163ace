/*
 * Tests the option parser through one Program that binds a field of each option kind. Each test
 * parses an argument list, then checks the bound fields, helpRequested, the error kind and
 * message, the generated usage text, or the exit code parseCommandLine returns. Nearly every parse
 * gets a fresh Program, so a value or a repeat count from one parse cannot leak into another. The
 * help test reuses one parser on purpose, to show that a later parse clears an earlier help
 * request.
 */
#include "platform/foundation/OptionParser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace corvane::foundation {
namespace {

// A program with one option of every kind.
struct Program {
  bool headless = false;
  std::optional<double> exitAfter;
  // Starts at 1, the lower bound of the 1..8 range declared for --scale, so an untouched Program
  // already holds an accepted value.
  int scale = 1;
  std::optional<std::filesystem::path> deviceDir;
  // A non-empty default lets a test see that an option left off the command line keeps the field's
  // starting value.
  std::string host = "127.0.0.1";
  // Filled only through the coordinate callback below, so it stays empty until a LAT,LON inside
  // both ranges is parsed.
  std::optional<OptionValue::LatLon> place;
  std::set<std::string> omitted;
  std::vector<std::string> taps;
  // "demo" is the program name the parser prints at the start of the usage line and before each
  // error message.
  OptionParser parser{"demo"};

  Program() {
    // The order of these declarations is the order of the usage line and the help table; --help
    // comes after them all. The "\n" in the --omit help puts "(repeatable)" on its own line,
    // indented to the help column.
    parser.flag("--headless", headless, "run without a window")
        .option("--exit-after", OptionValue::seconds(exitAfter), "stop after SECONDS")
        .option("--scale", OptionValue::integer(scale, 1, 8), "enlarge the window N times")
        .option("--device-dir", OptionValue::path(deviceDir), "keep everything in DIR")
        .option("--host", OptionValue::text(host, "ADDRESS"), "listen on ADDRESS")
        .option("--ip-location",
                OptionValue::coordinate([this](OptionValue::LatLon p) { place = p; }),
                "answer with LAT,LON")
        .repeatable("--omit", OptionValue::oneOf(omitted, {"metadata", "data"}, "PRODUCT"),
                    "leave PRODUCT out\n(repeatable)")
        .repeatable("--tap", OptionValue::text(taps, "X,Y"), "tap X,Y");
  }
};

TEST(OptionParser, readsEveryKindOfOption) {
  Program program;
  // Mixes the "--scale=3" form with values given as the next argument, including "-33.86,151.2",
  // which starts with a dash.
  auto parsed = program.parser.parse({"--headless", "--exit-after", "2.5", "--scale=3",
                                      "--device-dir", "/tmp/d", "--host", "0.0.0.0",
                                      "--ip-location", "-33.86,151.2", "--omit", "data", "--omit",
                                      "metadata", "--tap", "1,2", "--tap", "3,4"});
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  EXPECT_TRUE(program.headless);
  EXPECT_EQ(program.exitAfter, 2.5);
  EXPECT_EQ(program.scale, 3);
  EXPECT_EQ(program.deviceDir, std::filesystem::path("/tmp/d"));
  EXPECT_EQ(program.host, "0.0.0.0");
  ASSERT_TRUE(program.place);
  EXPECT_DOUBLE_EQ(program.place->latitude, -33.86);
  EXPECT_DOUBLE_EQ(program.place->longitude, 151.2);
  // omitted is a set, so the order of the --omit arguments does not matter; taps is a vector and
  // keeps the order given.
  EXPECT_EQ(program.omitted, (std::set<std::string>{"data", "metadata"}));
  EXPECT_EQ(program.taps, (std::vector<std::string>{"1,2", "3,4"}));
  EXPECT_FALSE(program.parser.helpRequested());
}

TEST(OptionParser, leavesUndeclaredValuesAloneAndSeesHelp) {
  Program program;
  // "-h" is accepted as help though Program never declares it, and a help request still counts as
  // a successful parse.
  ASSERT_TRUE(program.parser.parse({"-h"}).ok());
  EXPECT_TRUE(program.parser.helpRequested());
  EXPECT_FALSE(program.headless);
  EXPECT_FALSE(program.exitAfter);
  EXPECT_EQ(program.scale, 1);
  EXPECT_EQ(program.host, "127.0.0.1");
  // Parsing again with no arguments on the same parser must clear the help request from the call
  // before.
  ASSERT_TRUE(program.parser.parse({}).ok());
  EXPECT_FALSE(program.parser.helpRequested());
}

TEST(OptionParser, refusesWithAMessageThatNamesTheOption) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // With "--verbose=2" only the name before "=" is reported. An empty value counts as missing, and
  // "1e1,0" is refused although 10 is a valid latitude. A flag given twice is refused like any
  // other option.
  const Case cases[] = {
      {{"--verbose"}, "unknown option \"--verbose\""},
      {{"--verbose=2"}, "unknown option \"--verbose\""},
      {{"headless"}, "unknown option \"headless\""},
      {{"--scale"}, "--scale needs a value"},
      {{"--device-dir", ""}, "--device-dir needs a value"},
      {{"--scale", "0"}, "--scale needs a whole number from 1 to 8, not \"0\""},
      {{"--scale", "9"}, "--scale needs a whole number from 1 to 8, not \"9\""},
      {{"--scale", "2.5"}, "--scale needs a whole number from 1 to 8, not \"2.5\""},
      {{"--exit-after", "-1"}, "--exit-after needs a number of seconds, not \"-1\""},
      {{"--exit-after", "inf"}, "--exit-after needs a number of seconds, not \"inf\""},
      {{"--exit-after", "2s"}, "--exit-after needs a number of seconds, not \"2s\""},
      {{"--ip-location", "91,0"},
       "--ip-location needs LAT,LON in degrees (latitude -90 to 90, longitude -180 to 180), "
       "not \"91,0\""},
      {{"--ip-location", "35.7"},
       "--ip-location needs LAT,LON in degrees (latitude -90 to 90, longitude -180 to 180), "
       "not \"35.7\""},
      {{"--ip-location", "1e1,0"},
       "--ip-location needs LAT,LON in degrees (latitude -90 to 90, longitude -180 to 180), "
       "not \"1e1,0\""},
      {{"--omit", "almanac"}, "--omit needs one of metadata, data, not \"almanac\""},
      {{"--scale", "2", "--scale", "3"}, "--scale is given twice"},
      {{"--headless", "--headless"}, "--headless is given twice"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{"--help=me"}, "--help takes no value"},
  };
  for (const Case& c : cases) {
    // Only the first argument is traced, so cases that start alike are told apart by the message
    // that fails.
    SCOPED_TRACE(c.arguments.front());
    // A fresh Program per case, so a repeat count from one case never turns the next case into
    // "given twice".
    Program program;
    auto parsed = program.parser.parse(c.arguments);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().kind, ErrorKind::InvalidInput);
    EXPECT_EQ(parsed.error().message, c.message);
  }
}

TEST(OptionParser, takesTheNextArgumentAsTheValueEvenWithALeadingDash) {
  Program program;
  // The argument after --host is taken as its value even though it looks like a flag, so headless
  // stays false.
  ASSERT_TRUE(program.parser.parse({"--ip-location", "-10,-20", "--host", "--headless"}).ok());
  EXPECT_EQ(program.place->latitude, -10);
  EXPECT_EQ(program.host, "--headless");
  EXPECT_FALSE(program.headless);
}

TEST(OptionParser, aliasesReachTheOptionAndErrorsUseItsName) {
  Program program;
  // After this, "-s" reaches --scale: its second use counts as a repeat of --scale and is reported
  // under that name.
  program.parser.alias("-s", "--scale");
  auto parsed = program.parser.parse({"-s", "2", "-s", "2"});
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error().message, "--scale is given twice");
  // The first "-s 2" was already written before the repeat was refused, so a failed parse can
  // leave fields partly set.
  EXPECT_EQ(program.scale, 2);
}

TEST(OptionParser, writesTheHelpTextFromTheDeclarations) {
  Program program;
  // The options wrap onto lines indented under the first option. The help column lines up two
  // spaces past the longest entry, "--ip-location LAT,LON".
  EXPECT_EQ(
      program.parser.usage(),
      "usage: demo [--headless] [--exit-after SECONDS] [--scale N] [--device-dir DIR]\n"
      "            [--host ADDRESS] [--ip-location LAT,LON] [--omit PRODUCT]... [--tap X,Y]...\n"
      "            [--help]\n"
      "\n"
      "  --headless             run without a window\n"
      "  --exit-after SECONDS   stop after SECONDS\n"
      "  --scale N              enlarge the window N times\n"
      "  --device-dir DIR       keep everything in DIR\n"
      "  --host ADDRESS         listen on ADDRESS\n"
      "  --ip-location LAT,LON  answer with LAT,LON\n"
      "  --omit PRODUCT         leave PRODUCT out\n"
      "                         (repeatable)\n"
      "  --tap X,Y              tap X,Y\n"
      "  --help                 show this text\n");
}

TEST(OptionParser, commandLineAnswersTheExitCodeForHelpAndErrors) {
  const char* help[] = {"demo", "--help"};
  const char* wrong[] = {"demo", "--scale", "12"};
  const char* fine[] = {"demo", "--headless"};
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // argv[0] is the program name. After a help request, the usage goes to stdout and the result is
  // exit code 0.
  EXPECT_EQ(Program().parser.parseCommandLine(2, help), 0);
  // A bad value prints "demo: <message>" and then the usage to stderr, and returns exit code 2.
  EXPECT_EQ(Program().parser.parseCommandLine(3, wrong), 2);
  Program program;
  // nullopt means the program should go on, with the parsed values already in its fields.
  EXPECT_EQ(program.parser.parseCommandLine(2, fine), std::nullopt);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  // rfind(text, 0) == 0 is a starts-with check.
  EXPECT_EQ(out.rfind("usage: demo ", 0), 0u) << out;
  EXPECT_EQ(
      err.rfind("demo: --scale needs a whole number from 1 to 8, not \"12\"\nusage: demo ", 0), 0u)
      << err;
  EXPECT_TRUE(program.headless);
}

// A program's own rule between options refuses a command line as a wrong value does, with the
// help asked for too: "--help" checks a command line without running it.
TEST(OptionParser, commandLineChecksTheProgramsRuleEvenWithHelp) {
  // Builds a rule that captures the Program by reference, so it reads the fields the parse has
  // just written.
  const auto needsExitAfter = [](const Program& program) {
    return [&program]() -> Status {
      if (program.scale > 1 && !program.exitAfter) {
        return makeError(ErrorKind::InvalidInput, "--scale needs --exit-after");
      }
      return ok();
    };
  };
  struct Case {
    std::vector<const char*> arguments;
    std::optional<int> exitCode;
  } cases[] = {
      {{"demo", "--scale", "2", "--help"}, 2},
      {{"demo", "--scale", "2"}, 2},
      {{"demo", "--scale", "2", "--exit-after", "1", "--help"}, 0},
      {{"demo", "--scale", "2", "--exit-after", "1"}, std::nullopt},
  };
  for (const Case& c : cases) {
    // The four cases have 4, 3, 6 and 5 arguments, so the count alone identifies each one.
    SCOPED_TRACE(c.arguments.size());
    Program program;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // A failing rule gives 2 even when --help is present, with the error on stderr and nothing on
    // stdout. A passing rule with --help gives 0.
    const auto exitCode = program.parser.parseCommandLine(
        static_cast<int>(c.arguments.size()), c.arguments.data(), needsExitAfter(program));
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(exitCode, c.exitCode);
    if (c.exitCode == 2) {
      EXPECT_EQ(err.rfind("demo: --scale needs --exit-after\nusage: demo ", 0), 0u) << err;
      EXPECT_EQ(out, "");
    }
  }
}

}  // namespace
}  // namespace corvane::foundation
