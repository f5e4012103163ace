/*
 * Checks how AppOptions reads the headless, exit-after and now options, and that a pinned --now
 * clock replaces the real start time of a run. A bad --now, or one given without --exit-after, is
 * refused with an error that names --now. The parse helper declares the options on an
 * OptionParser, parses, and runs the cross-option check only when parsing succeeded.
 */
#include "Corvane/app/AppOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::app {
namespace {

// The status starts as ok, so a run where neither parsing nor checking fails reports success.
struct Parsed {
  AppOptions options;
  foundation::Status status = foundation::ok();
};

Parsed parse(const std::vector<std::string>& arguments) {
  Parsed parsed;
  foundation::OptionParser parser("corvane");
  parsed.options.declare(parser);
  parsed.status = parser.parse(arguments);
  // check only runs after a clean parse, so the reported error is the parser's own when parsing
  // fails; {"--now", "1700000000"} parses but is then refused by check for having no end.
  if (parsed.status) parsed.status = parsed.options.check();
  return parsed;
}

TEST(AppOptions, aPinnedClockStartsTheVirtualTimeOfARunWithAnEnd) {
  auto pinned = parse({"--headless", "--exit-after", "8", "--now", "1700000000"});
  ASSERT_TRUE(pinned.status.ok()) << pinned.status.error().message;
  EXPECT_TRUE(pinned.options.headless);
  EXPECT_EQ(pinned.options.exitAfterSeconds, 8);
  // With --now set, the real time passed in is ignored and the pinned seconds come back unchanged.
  EXPECT_EQ(pinned.options.virtualClockStart(1800000000.5), 1700000000);

  // Without --now the run starts at the real time it is given.
  auto unpinned = parse({"--exit-after", "8"});
  ASSERT_TRUE(unpinned.status.ok());
  EXPECT_EQ(unpinned.options.virtualClockStart(1800000000.5), 1800000000.5);
}

TEST(AppOptions, refusesABadOrEndlessPinnedClockNamingTheOption) {
  // The four cases are: no --exit-after, a non-numeric value, a negative value, and a missing
  // value; the trace labels each one by its last argument.
  for (std::vector<std::string> bad : {std::vector<std::string>{"--now", "1700000000"},
                                       {"--exit-after", "8", "--now", "soon"},
                                       {"--exit-after", "8", "--now", "-1"},
                                       {"--exit-after", "8", "--now"}}) {
    SCOPED_TRACE(bad.back());
    auto parsed = parse(bad);
    ASSERT_FALSE(parsed.status.ok());
    EXPECT_NE(parsed.status.error().message.find("--now"), std::string::npos)
        << parsed.status.error().message;
  }
}

}  // namespace
}  // namespace corvane::app
