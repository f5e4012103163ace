/*
 * Checks the named-colour catalogue. `parse` reads "name = #rrggbb" or "#rrggbbaa" lines, skips
 * the comment line and the blank line, trims surrounding spaces and the CR, and reports the line
 * of a failure. `named` looks a name up in the bundle under a test environment; an unknown name
 * gives clear and logs one console line across two lookups.
 */
#include "platform/widgets/NamedColor.h"

#include <gtest/gtest.h>

#include "platform/foundation/Console.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::widgets {
namespace {

TEST(NamedColorTest, theCatalogueIsReadLineByLine) {
  const auto parsed =
      NamedColor::parse("# colours\n\ncolor_blue = #3a4690\n glass = #ffffff80 \r\n");
  ASSERT_TRUE(parsed.ok());
  ASSERT_EQ(parsed->size(), 2u);
  EXPECT_EQ((*parsed)[0].first, "color_blue");
  EXPECT_EQ((*parsed)[0].second, ui::Color::rgba8(0x3a, 0x46, 0x90));
  EXPECT_EQ((*parsed)[1].second, ui::Color::rgba8(255, 255, 255, 128));
  for (const char* bad : {"color_blue", "= #ffffff", "x = #fff", "x = #gggggg", "x = 3a4690"}) {
    const auto failed = NamedColor::parse(bad);
    ASSERT_FALSE(failed.ok()) << bad;
    EXPECT_NE(failed.error().message.find("line 1"), std::string::npos);
  }
}

TEST(NamedColorTest, theBundleNamesTheWidgetBlueAndAnUnknownNameIsClear) {
  corvane::testing::TestEnvironment env;
  EXPECT_EQ(NamedColor::named("color_blue"), ui::Color::rgba8(0x3a, 0x46, 0x90));
  foundation::ConsoleCapture console;
  EXPECT_EQ(NamedColor::named("color_purple"), ui::Color::clear());
  EXPECT_EQ(NamedColor::named("color_purple"), ui::Color::clear());
  EXPECT_EQ(console.lines().size(), 1u);
  EXPECT_FALSE(NamedColor::find("color_purple"));
}

}  // namespace
}  // namespace corvane::widgets
