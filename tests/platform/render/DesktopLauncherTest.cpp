/*
 * Checks that DesktopLauncher adds its window options to a parser that also holds the program's
 * own flags, that it refuses malformed values, and that DesktopWindow::fittingScale lowers a
 * requested scale to what the screen holds.
 */
#include "platform/render/DesktopLauncher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::render {
namespace {

TEST(DesktopLauncher, readsTheWindowOptionsBesideTheProgramsOwn) {
  DesktopLauncher launcher;
  bool headless = false;
  foundation::OptionParser parser("corvane");
  parser.flag("--headless", headless, "run without a window");
  launcher.declareOptions(parser);
  // Each --tap is "x,y@seconds", and repeated taps collect in order, so taps[0] is 140,800 after
  // 4.5 seconds.
  auto parsed = parser.parse({"--headless", "--snapshot", "/tmp/shots", "--scale", "3", "--tap",
                              "140,800@4.5", "--tap", "10,20@0"});
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  EXPECT_TRUE(headless);
  EXPECT_EQ(launcher.options().snapshotDir, std::filesystem::path("/tmp/shots"));
  EXPECT_EQ(launcher.options().scale, 3);
  ASSERT_EQ(launcher.options().taps.size(), 2u);
  EXPECT_EQ(launcher.options().taps[0].point, (ui::Point{140, 800}));
  EXPECT_EQ(launcher.options().taps[0].afterSeconds, 4.5);
  EXPECT_TRUE(launcher.needsWindowHook(true));  // snapshots even without a window

  // Scripted taps alone need the window too; a headless run with neither needs nothing.
  DesktopLauncher tapsOnly;
  foundation::OptionParser tapParser("corvane");
  tapsOnly.declareOptions(tapParser);
  ASSERT_TRUE(tapParser.parse({"--tap", "10,20@1"}).ok());
  EXPECT_TRUE(tapsOnly.needsWindowHook(true));
  EXPECT_FALSE(DesktopLauncher().needsWindowHook(true));
}

TEST(DesktopLauncher, refusesBadValues) {
  // Scales 0 and 9 and a fraction are refused, a trailing --scale lacks its value, an empty
  // snapshot directory is refused, and a tap needs both coordinates before a single '@' and no
  // negative one.
  for (std::vector<std::string> bad : {std::vector<std::string>{"--scale", "0"},
                                       {"--scale", "9"},
                                       {"--scale", "2.5"},
                                       {"--scale"},
                                       {"--snapshot", ""},
                                       {"--tap", "140,800"},
                                       {"--tap", "140@800,4"},
                                       {"--tap", "-1,2@3"}}) {
    // The last word labels each case: its value, or the option itself when the value is missing.
    SCOPED_TRACE(bad.back());
    DesktopLauncher launcher;
    foundation::OptionParser parser("corvane");
    launcher.declareOptions(parser);
    EXPECT_FALSE(parser.parse(bad).ok());
  }
}

TEST(DesktopWindow, theScaleIsTheLargestThatFitsTheScreen) {
  struct Case {
    int requested;
    int screenWidth;
    int screenHeight;
    int scale;
  };
  const ui::Size phone{390, 844};
  // At scale 2 the 390 × 844 window is 780 × 1688 pixels, and a 1736-pixel-high screen takes it
  // while 1735 does not; 8 or 3 on 3840 × 2160 settle at 2, since 3 × 844 = 2532 exceeds 2160; and
  // the result never drops below 1, even on an 800 × 600 screen too small for scale 1.
  for (Case c : {Case{2, 1280, 1024, 1}, Case{2, 1920, 1080, 1}, Case{2, 2560, 1440, 1},
                 Case{2, 1920, 1736, 2}, Case{2, 1920, 1735, 1}, Case{8, 3840, 2160, 2},
                 Case{3, 3840, 2160, 2}, Case{1, 800, 600, 1}, Case{4, 800, 600, 1}}) {
    SCOPED_TRACE(std::to_string(c.requested) + " on " + std::to_string(c.screenWidth) + "x" +
                 std::to_string(c.screenHeight));
    EXPECT_EQ(DesktopWindow::fittingScale(c.requested, phone, c.screenWidth, c.screenHeight),
              c.scale);
  }
}

}  // namespace
}  // namespace corvane::render
