/*
 * Pins one table that ties each widget family to its raw value, its name and its size in points,
 * and checks every lookup in both directions. Out-of-range raw values and misspelled names must
 * give nullopt. It also checks OSVersion parsing, ordering and text. It checks the process-wide
 * current version that isAvailable and a default Environment read. Finally it checks the content
 * margin that home-screen families get from version 17 on, while accessory families get none.
 */
#include "platform/widgets/WidgetFamily.h"

#include <gtest/gtest.h>

#include "platform/widgets/Environment.h"
#include "platform/widgets/OSVersion.h"

namespace corvane::widgets {
namespace {

TEST(WidgetFamilyTest, namesRawValuesAndSizesAreOneTable) {
  struct Case {
    WidgetFamily family;
    int raw;
    const char* name;
    ui::Size size;
  };
  const Case cases[] = {
      {WidgetFamily::systemSmall, 0, "systemSmall", {158, 158}},
      {WidgetFamily::systemMedium, 1, "systemMedium", {338, 158}},
      {WidgetFamily::systemLarge, 2, "systemLarge", {338, 354}},
      {WidgetFamily::systemExtraLarge, 3, "systemExtraLarge", {715, 338}},
      {WidgetFamily::accessoryCircular, 4, "accessoryCircular", {72, 72}},
      {WidgetFamily::accessoryRectangular, 5, "accessoryRectangular", {160, 72}},
      {WidgetFamily::accessoryInline, 6, "accessoryInline", {234, 26}},
  };
  // Each row is checked forward and backward, so a raw value or name that maps to the wrong family
  // fails even when the forward lookup is right.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(rawValue(c.family), c.raw);
    EXPECT_EQ(widgetFamilyFromRawValue(c.raw), c.family);
    EXPECT_EQ(familyName(c.family), c.name);
    EXPECT_EQ(widgetFamilyNamed(c.name), c.family);
    EXPECT_EQ(familySize(c.family), c.size);
  }
  EXPECT_EQ(widgetFamilyFromRawValue(7), std::nullopt);
  EXPECT_EQ(widgetFamilyFromRawValue(-1), std::nullopt);
  // Name lookup is case-sensitive: only the exact spelling matches.
  EXPECT_EQ(widgetFamilyNamed("SystemSmall"), std::nullopt);
}

TEST(OSVersionTest, parsesComparesAndAnswersTheAvailabilityTest) {
  EXPECT_EQ(OSVersion::parse("16.1"), (OSVersion{16, 1, 0}));
  EXPECT_EQ(OSVersion::parse("17"), (OSVersion{17, 0, 0}));
  EXPECT_EQ(OSVersion::parse("14.0.2"), (OSVersion{14, 0, 2}));
  // Rejected forms include an empty string, a leading or trailing dot, four parts, a letter
  // prefix, a comma, a sign and an inner space.
  for (const char* bad : {"", "16.", ".1", "16.1.2.3", "v16", "16,1", "-1", "16 .1"}) {
    EXPECT_EQ(OSVersion::parse(bad), std::nullopt) << bad;
  }
  EXPECT_LT((OSVersion{16, 0, 0}), (OSVersion{16, 1, 0}));
  // A zero patch is left out of the text, so {16, 1, 0} reads 16.1.
  EXPECT_EQ((OSVersion{16, 1, 0}).text(), "16.1");

  // The current version is shared by the whole process, so the earlier one is saved here and put
  // back at the end for the tests that follow.
  const OSVersion before = OSVersion::current();
  OSVersion::setCurrent({16, 0, 0});
  EXPECT_TRUE(isAvailable({16, 0, 0}));
  EXPECT_FALSE(isAvailable({16, 1, 0}));
  // A default Environment takes its osVersion from the current version just set.
  EXPECT_EQ(Environment().osVersion, (OSVersion{16, 0, 0}));
  OSVersion::setCurrent(before);
}

TEST(WidgetFamilyTest, homeScreenWidgetsGetContentMarginsFromSeventeen) {
  // 16.1 is still below 17, so the small widget gets no margin; any home-screen family at 17 or
  // later gets 16 points, and an accessory family gets none.
  EXPECT_EQ(contentMargin(WidgetFamily::systemSmall, {16, 1, 0}), 0);
  EXPECT_EQ(contentMargin(WidgetFamily::systemSmall, {17, 0, 0}), 16);
  EXPECT_EQ(contentMargin(WidgetFamily::systemExtraLarge, {18, 0, 0}), 16);
  EXPECT_EQ(contentMargin(WidgetFamily::accessoryCircular, {17, 0, 0}), 0);
}

}  // namespace
}  // namespace corvane::widgets
