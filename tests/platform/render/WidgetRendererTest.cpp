// Widgets as the host paints them: plates, margins, container backgrounds, rendering modes,
// crisp pictures, hosting in a larger picture, and the live activity's presentations.

#include "platform/render/WidgetRenderer.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <set>

#include "platform/render/DrawingLog.h"
#include "platform/render/RenderingModeFilter.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Layouts.h"
#include "platform/widgets/NamedColor.h"
#include "platform/widgets/Text.h"
#include "tests/platform/render/Pixels.h"
#include "tests/platform/widgets/WidgetTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::render {
namespace {

using namespace widgets;

// A fully transparent pixel. The plate's cut corners, the margins and any area the widget leaves
// uncovered read back as this.
constexpr std::uint32_t kClear = 0x00000000;

class WidgetRendererTest : public ::testing::Test {
 protected:
  corvane::testing::TestEnvironment env;
  WidgetRenderer renderer;
  // Read from the named-colour table for each test, and expected pixels are built from it with
  // rgba8, so the tests follow whatever that table holds.
  const ui::Color blue = NamedColor::named("color_blue");
};

TEST_F(WidgetRendererTest, theContainerBackgroundShowsOnlyWhereTheHostShowsIt) {
  const View view = Text("30").containerBackground(blue);
  struct Case {
    bool shown;
    std::uint32_t inside;
  };
  // With the background shown, the inside reads as blue. Without it, the same spots read as clear,
  // so the plate itself adds no fill of its own.
  for (const Case c : {Case{true, rgba8(blue)}, Case{false, kClear}}) {
    SCOPED_TRACE(c.shown);
    Environment e = Environment::forFamily(WidgetFamily::systemSmall);
    e.showsWidgetContainerBackground = c.shown;
    const Surface s = renderer.renderWidget(view, e);
    EXPECT_EQ(s.width(), 158);
    EXPECT_EQ(s.pixelRgba8(10, 80), c.inside);
    EXPECT_EQ(s.pixelRgba8(79, 5), c.inside);
    // The corner pixel is clear in both cases, so the rounding of the plate does not depend on the
    // background flag.
    EXPECT_EQ(s.pixelRgba8(0, 0), kClear);  // the plate's rounded corner
  }
}

TEST_F(WidgetRendererTest, contentSitsInsideTheMarginsOfTheSystemVersion) {
  const View fill = View(ui::Color::white());
  // On version 16 the content fills the plate. On 17 it is inset by 16 on each side, so the 338 by
  // 158 medium plate gives a root frame of (16, 16, 306, 126).
  for (auto [os, margin] : {std::pair{OSVersion{16, 0, 0}, 0.0}, {OSVersion{17, 0, 0}, 16.0}}) {
    SCOPED_TRACE(margin);
    Environment e = Environment::forFamily(WidgetFamily::systemMedium);
    e.osVersion = os;
    EXPECT_EQ(WidgetRenderer::inspect(fill, e).root().frame(),
              ui::Rect::make(margin, margin, 338 - 2 * margin, 158 - 2 * margin));
    const Surface s = renderer.renderWidget(fill, e);
    EXPECT_EQ(s.pixelRgba8(20, 79), 0xFFFFFFFF);
    // Column 8 lies inside the 16-point margin, so it is clear only when a margin applies. Column
    // 20 is content in both cases.
    EXPECT_EQ(s.pixelRgba8(8, 79), margin == 0 ? 0xFFFFFFFF : kClear);
  }
}

TEST_F(WidgetRendererTest, vibrantIsMonochromeWithADarkOutlineAndAccentedTintsTheMarkedContent) {
  const View view =
      VStack({View(ui::Color::red()).frame(20, 10), Text("23°").font(Font::custom("PixelPlay", 25)),
              Text("Rain").font(Font::custom("Minecraft", 15)).widgetAccentable()});
  Environment e = Environment::forFamily(WidgetFamily::accessoryRectangular);
  e.widgetRenderingMode = WidgetRenderingMode::vibrant;
  const Surface vibrant = renderer.renderWidget(view, e);
  // Any pixel within the default tolerance of 2 per channel of this colour counts as outline
  // rather than as ink.
  const std::uint32_t outline = rgba8(monochromeOutlineColor());
  int white = 0, outlined = 0;
  for (int y = 0; y < vibrant.height(); ++y) {
    for (int x = 0; x < vibrant.width(); ++x) {
      const std::uint32_t p = vibrant.pixelRgba8(x, y);
      if (p == kClear) continue;
      if (near(p, outline)) {
        ++outlined;
        continue;
      }
      // Everything else is white at some alpha: no colour is left.
      ASSERT_EQ(p >> 8, 0xFFFFFFu) << x << "," << y;
      ++white;
    }
  }
  // Both counts must be well above zero, so an all-clear or all-outline picture fails too.
  EXPECT_GT(white, 100);
  EXPECT_GT(outlined, 50);

  e.widgetRenderingMode = WidgetRenderingMode::accented;
  const Surface accented = renderer.renderWidget(view, e);
  const Inspector laidOut = WidgetRenderer::inspect(view, e);
  // Every solid pixel of a text is the tint of its group.
  auto tintedWith = [&](ui::Rect area, std::uint32_t rgb) {
    // Only pixels with alpha of at least 0xC0 (192) are judged; fainter edge pixels are skipped.
    // OR-ing 0xFF into the pixel forces alpha to opaque, so only RGB is compared with the opaque
    // form of `rgb`. Returning false on the first mismatch, and requiring more than 10 solid
    // pixels, means an empty area cannot pass.
    int solid = 0;
    for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y) {
      for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
        const std::uint32_t p = accented.pixelRgba8(x, y);
        if ((p & 0xFF) < 0xC0) continue;
        if (!near(p | 0xFF, rgb << 8 | 0xFF)) return false;
        ++solid;
      }
    }
    return solid > 10;
  };
  EXPECT_TRUE(tintedWith(laidOut.findText("23°")->frame(), 0xFFFFFF));
  // Only the text marked accentable takes the tint. The unmarked temperature stays white.
  EXPECT_TRUE(tintedWith(laidOut.findText("Rain")->frame(), 0xFFD866));
}

TEST_F(WidgetRendererTest, picturesStayCrispAndTemplatesTakeTheForegroundColour) {
  WidgetRenderer big(3);
  const View icon = Image("031-sun").resizable().frame(46, 46);
  const Surface s = big.renderView(icon, {}, {46, 46});
  // Scaled without smoothing: no colour on the widget that the picture does not have.
  const auto picture = ui::Image::named("031-sun");
  // The palette is the 16 by 16 source picture's own colours, with every fully transparent pixel
  // folded into kClear. Any blended in-between colour from smoothed scaling would be missing from
  // it and fail the check below.
  std::set<std::uint32_t> palette{kClear};
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const ui::Color c = *picture->pixelColor(x, y);
      palette.insert(c.a == 0 ? kClear : rgba8(c));
    }
  }
  for (int y = 0; y < s.height(); ++y) {
    for (int x = 0; x < s.width(); ++x) {
      ASSERT_TRUE(palette.count(s.pixelRgba8(x, y))) << x << "," << y;
    }
  }

  const View sign = Image("031-celsius")
                        .resizable()
                        .renderingMode(ImageRenderingMode::template_)
                        .frame(16, 16)
                        .foregroundColor(ui::Color::red());
  const Surface tinted = renderer.renderView(sign, {}, {16, 16});
  std::set<std::uint32_t> inks;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // Alpha is dropped, so edge pixels at any opacity still count, but each one's RGB must be
      // pure red.
      if (tinted.pixelRgba8(x, y) != kClear) inks.insert(tinted.pixelRgba8(x, y) >> 8);
    }
  }
  EXPECT_EQ(inks, std::set<std::uint32_t>{0xFF0000});
}

TEST_F(WidgetRendererTest, aHostingPictureGetsTheSamePixelsWhereverItPutsTheWidget) {
  const View view =
      HStack({Image::systemName("cloud.rain"), Text("23°")}).containerBackground(blue);
  const Environment e = Environment::forFamily(WidgetFamily::systemSmall);
  const Surface alone = renderer.renderWidget(view, e);
  Surface screen(300, 200);
  // The widget is drawn through a cairo context onto a larger surface. The context is destroyed
  // and the surface flushed before any pixel is read back, as cairo requires before its data is
  // accessed directly.
  cairo_t* cr = cairo_create(screen.handle());
  renderer.drawWidget(cr, view, e, ui::Rect::make(40, 20, 158, 158));
  cairo_destroy(cr);
  cairo_surface_flush(screen.handle());
  for (int y = 0; y < 158; ++y) {
    for (int x = 0; x < 158; ++x) {
      // Every pixel at the offset (40, 20) must match the standalone picture exactly, so placement
      // adds no blending or shift.
      ASSERT_EQ(screen.pixelRgba8(x + 40, y + 20), alone.pixelRgba8(x, y)) << x << "," << y;
    }
  }
  // The column just left of the widget stays clear, so nothing is drawn outside the given rect.
  EXPECT_EQ(screen.pixelRgba8(39, 100), kClear);
}

TEST_F(WidgetRendererTest, theActivityCardAndIslandTakeTheirContentsSize) {
  const View content = VStack({Text("Tokyo"), Text("30")}).padding();
  const Surface card =
      renderer.renderActivityCard(content, activityEnvironment(ActivityPresentation::lockScreen));
  // The content is laid out at the card's width, with a height of 1000 that does not constrain it.
  // The card's height must equal that laid-out height rounded up.
  const Inspector laidOut(content, {}, WidgetRenderer::textMeasurer(),
                          ui::Rect::make(0, 0, ActivityMetrics::kCardWidth, 1000));
  EXPECT_EQ(card.width(), ActivityMetrics::kCardWidth);
  EXPECT_EQ(card.height(), std::ceil(laidOut.root().frame().height()));
  // A card whose content paints no background still shows on the lock screen.
  EXPECT_NE(card.pixelRgba8(180, 2), kClear);

  const DynamicIsland island =
      DynamicIsland({{DynamicIslandRegionPosition::leading, 0, Text("Rain")},
                     {DynamicIslandRegionPosition::bottom, 0, Text("Tokyo")}},
                    Text("Rain"), Text("30"), Text("30"))
          .keylineTint(blue);
  const Environment e = activityEnvironment(ActivityPresentation::compact);
  EXPECT_EQ(e.widgetFamily, WidgetFamily::systemSmall);
  // The minimal presentation is as wide as the island is tall.
  const Surface minimal = renderer.renderDynamicIsland(island, ActivityPresentation::minimal, e);
  EXPECT_EQ(minimal.width(), ActivityMetrics::kIslandHeight);
  const Surface compact = renderer.renderDynamicIsland(island, ActivityPresentation::compact, e);
  EXPECT_EQ(compact.height(), ActivityMetrics::kIslandHeight);
  EXPECT_GT(compact.width(), ActivityMetrics::kCameraWidth);
  // Row 0 at the centre carries the keyline tint, while row 18 is the island's black body.
  EXPECT_EQ(compact.pixelRgba8(compact.width() / 2, 0), rgba8(blue));   // the keyline
  EXPECT_EQ(compact.pixelRgba8(compact.width() / 2, 18), 0x000000FFu);  // the island
  const Surface expanded = renderer.renderDynamicIsland(island, ActivityPresentation::expanded, e);
  // The expanded island has a fixed width, and its height lies above the pill height and within
  // the maximum.
  EXPECT_EQ(expanded.width(), ActivityMetrics::kExpandedWidth);
  EXPECT_LE(expanded.height(), ActivityMetrics::kExpandedMaxHeight);
  EXPECT_GT(expanded.height(), ActivityMetrics::kIslandHeight);
}

TEST_F(WidgetRendererTest, theCompactIslandGivesItsPhraseTheRoomBesideTheCamera) {
  // A phrase that with its icon is wider than the trailing side is drawn whole; one too
  // long for any pill is cut once the pill is as wide as the expanded island.
  auto compactPhrase = [&](const char* phrase) {
    // The result pairs the pill's width with the drawn width of the phrase, taken from the drawing
    // log. The log's scope covers only this one render. If the phrase is never drawn the test
    // fails, and its width is given as 0.
    const View leading = Text(phrase).font(Font::custom("Minecraft", 14));
    const DynamicIsland island({}, leading, Text("51°"), Text("51°"));
    DrawingLog log;
    DrawingLog::Scope scope(log);
    const Surface pill = renderer.renderDynamicIsland(
        island, ActivityPresentation::compact, activityEnvironment(ActivityPresentation::compact));
    for (const auto& text : log.texts) {
      if (text.string == phrase) return std::pair(pill.width(), text.frame.width());
    }
    ADD_FAILURE() << phrase << " was not drawn";
    return std::pair(pill.width(), 0.0);
  };
  const auto [pillWidth, phraseWidth] = compactPhrase("Partly Cloudy");
  const Inspector alone(Text("Partly Cloudy").font(Font::custom("Minecraft", 14)), {},
                        WidgetRenderer::textMeasurer(), ui::Rect::make(0, 0, 1000, 100));
  // The phrase is drawn no narrower than when measured alone in a 1000-point-wide area, so it was
  // not cut, and the pill still stays under the expanded width.
  EXPECT_GE(phraseWidth, alone.root().frame().width());
  EXPECT_LT(pillWidth, ActivityMetrics::kExpandedWidth);
  // A phrase too long for any pill makes the pill exactly as wide as the expanded island.
  EXPECT_EQ(compactPhrase("Thunderstorm with Heavy Rain and Hail, Then Fog").first,
            ActivityMetrics::kExpandedWidth);
}

}  // namespace
}  // namespace corvane::render
