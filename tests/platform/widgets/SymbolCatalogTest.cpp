/*
 * Tests the symbol catalogue under a test environment. Every name the app asks for must be listed
 * and load as a 16 by 16 bitmap that draws something, except "blank". Unknown or path-like names
 * are refused and lay out with zero width. Symbol and bundle-picture sides snap to whole multiples
 * of their pixel grid.
 */
#include "platform/widgets/SymbolCatalog.h"

#include <gtest/gtest.h>

#include "platform/widgets/Image.h"
#include "platform/widgets/LayoutMetrics.h"
#include "platform/widgets/Layouts.h"
#include "tests/platform/widgets/WidgetTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::widgets {
namespace {

// Every symbol name the app's widgets can ask for.
constexpr const char* kAppSymbols[] = {
    "cloud.snow",
    "rain",
    "cloud.hail",
    "cloud.bolt.rain",
    "cloud",
    "smoke",
    "fog",
    "sun.min",
    "cloud.rain",
    "snowflake",
    "sun.max",
    "cloud.bolt",
    "cloud.heavyrain",
    "wind",
    "tornado",
    "cloud.drizzle",
    "wind.circle",
    "snowflake.circle",
    "cloud.circle",
    "blank",
    "umbrella.percent.fill",
    "aqi.medium",
};

class SymbolCatalogTest : public ::testing::Test {
 protected:
  corvane::testing::TestEnvironment env;
};

TEST_F(SymbolCatalogTest, everySymbolTheAppNamesIsAPixelPictureOnTheGrid) {
  const auto names = SymbolCatalog::names();
  for (const char* name : kAppSymbols) {
    SCOPED_TRACE(name);
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end());
    const auto picture = SymbolCatalog::image(name);
    ASSERT_TRUE(picture);
    ASSERT_TRUE(picture->bitmap());
    EXPECT_EQ(picture->bitmap()->width, 16);
    EXPECT_EQ(picture->bitmap()->height, 16);
    // Counts the pixels with any nonzero alpha over the full 16 by 16 grid.
    int opaque = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) opaque += picture->pixelColor(x, y)->a > 0;
    }
    // "blank" is there, and draws nothing; every other symbol draws something.
    EXPECT_EQ(opaque == 0, std::string(name) == "blank");
  }
}

TEST_F(SymbolCatalogTest, aNameWithoutAPictureTakesNoSpaceAndNoNameLeavesTheFolder) {
  // The empty name, hidden names, names with path separators and names that climb out of the
  // folder must all be refused, just like an ordinary unknown name.
  for (const char* name : {"cloud.fog", "", "../duck", "symbols/../duck", ".hidden", "a\\b"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(SymbolCatalog::contains(name));
  }
  const Inspector inspector =
      testsupport::layOut(HStack(VerticalAlignment::center, 0.0,
                                 {Image::systemName("cloud.fog"), Image::systemName("blank")}),
                          {100, 50});
  // In one zero-spacing row the missing symbol collapses to width 0, while "blank" keeps its
  // 16-point side even though it draws nothing.
  EXPECT_EQ(inspector.findSymbol("cloud.fog")->frame().width(), 0);
  EXPECT_EQ(inspector.findSymbol("blank")->frame().width(), 16);
}

TEST_F(SymbolCatalogTest, symbolsGrowWithTheirFontInWholeMultiplesOfTheGrid) {
  // These cases fit rounding down to a multiple of 16 with a floor of 16: 31.9 still gives 16, 32
  // gives 32, and NaN falls back to 16.
  EXPECT_EQ(SymbolCatalog::side(11), 16);
  EXPECT_EQ(SymbolCatalog::side(17), 16);
  EXPECT_EQ(SymbolCatalog::side(31.9), 16);
  EXPECT_EQ(SymbolCatalog::side(32), 32);
  EXPECT_EQ(SymbolCatalog::side(std::numeric_limits<double>::quiet_NaN()), 16);
  const Inspector inspector =
      testsupport::layOut(Image::systemName("sun.max").font(Font::largeTitle()), {100, 100});
  EXPECT_EQ(inspector.root().frame().width(), 32);
}

// A bundle picture asked to be a side of points is drawn at the whole multiple of its pixels
// nearest that side (the smaller of two as near), never below one point a pixel.
TEST(PictureSideTest, aPictureTakesTheNearestWholeMultipleOfItsPixels) {
  const struct {
    double asked, side;
  } cases[] = {{6, 16}, {15, 16}, {24, 16}, {25, 32}, {28, 32}, {46, 48}, {80, 80}, {0, 16}};
  for (const auto& c : cases) EXPECT_EQ(pictureSide(c.asked), c.side) << c.asked;
  // With 9 pixels a side, 20 lies between 18 and 27 and is nearer 18.
  EXPECT_EQ(pictureSide(20, 9), 18);
  EXPECT_EQ(pictureSide(std::numeric_limits<double>::quiet_NaN()), 16);
}

}  // namespace
}  // namespace corvane::widgets
