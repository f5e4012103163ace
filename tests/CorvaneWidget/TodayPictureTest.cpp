// Pictures of the Today widget, compact and expanded, for people to look at (written to the
// build's test-output folder), a check that the compact picture shows only the upper panel, and
// its legibility pictures in every language at every scale.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/Bundle.h"
#include "platform/render/DrawingLog.h"
#include "platform/render/FontMap.h"
#include "platform/render/ViewRenderer.h"
#include "tests/CorvaneWidget/TodayFixture.h"
#include "tests/support/Legibility.h"

namespace corvane::today::test {
namespace {

class TodayPictureTest : public TodayTest {};

TEST_F(TodayPictureTest, drawsCompactAndExpanded) {
  ASSERT_TRUE(render::installBundleFonts().ok());
  setAppPlace("35.7", "139.7", "Tokyo");
  auto screen = loadScreen();
  answerToken();
  respond(1, encryptedDocument(weatherDocument({.temp = 21.4, .minTemp = 17, .maxTemp = 24})));
  respond(2, encryptedDocument(json::parse(
                 R"({"globalairquality": [{"source": "station", "air_quality_idx": 42,
                     "pollutants": [{"pollutant_amount": 17}]}]})")));

  const std::filesystem::path dir = CORVANE_TEST_OUTPUT_DIR;
  std::filesystem::create_directories(dir);
  for (const auto mode : {ui::WidgetDisplayMode::compact, ui::WidgetDisplayMode::expanded}) {
    context->setWidgetActiveDisplayMode(mode);
    screen->widgetActiveDisplayModeDidChange(mode, {360, 110});
    const ui::Size size = screen->preferredContentSize();
    // The centre shows the widget at the height it asked for, clipped.
    auto frame = ui::View::make(ui::Rect{{0, 0}, size});
    frame->setClipsToBounds(true);
    frame->addSubview(screen->view());
    const bool compact = mode == ui::WidgetDisplayMode::compact;
    EXPECT_EQ(size.height, compact ? 110 : 242);
    const auto file = dir / (compact ? "today-compact.png" : "today-expanded.png");
    ASSERT_TRUE(render::renderToPng(*frame, file, 3).ok());
    screen->view()->removeFromSuperview();
  }
}

// Both modes in English and both Chinese scripts at scales 1 to 3, written to the legibility
// pictures: every text in a pixel font is drawn at a whole multiple of its face's grid, and its
// glyph pixels are all the same whole number of screen pixels.
TEST_F(TodayPictureTest, glyphPixelsAreWholeAndEvenInEveryLanguage) {
  ASSERT_TRUE(render::installBundleFonts().ok());
  struct Language {
    const char* localization;
    const char* place;
  } languages[] = {
      {"en-US", "Thiruvananthapuram"}, {"zh-Hans-US", "乌鲁木齐"}, {"zh-Hant-US", "烏魯木齊"}};
  const auto dir = corvane::test::legibilityPicturesDir("today");
  for (const Language& language : languages) {
    startCase();
    foundation::Bundle::setPreferredLocalizationForTesting(language.localization);
    setAppPlace("43.8", "87.6", language.place);
    auto screen = loadScreen();
    answerToken();
    respond(1, encryptedDocument(weatherDocument({.temp = -38.6, .minTemp = -39, .maxTemp = -24})));
    for (const auto mode : {ui::WidgetDisplayMode::compact, ui::WidgetDisplayMode::expanded}) {
      context->setWidgetActiveDisplayMode(mode);
      screen->widgetActiveDisplayModeDidChange(mode, {360, 110});
      auto frame = ui::View::make(ui::Rect{{0, 0}, screen->preferredContentSize()});
      frame->setClipsToBounds(true);
      frame->addSubview(screen->view());
      for (const double scale : {1.0, 2.0, 3.0}) {
        const std::string name = std::string("today-") +
                                 (mode == ui::WidgetDisplayMode::compact ? "compact" : "expanded") +
                                 "-" + language.localization + "@" +
                                 std::to_string(static_cast<int>(scale)) + "x.png";
        SCOPED_TRACE(name);
        render::DrawingLog log;
        log.recordGlyphs();
        render::ViewRenderer renderer({scale, std::nullopt});
        std::optional<render::Surface> surface;
        {
          render::DrawingLog::Scope scope(log);
          surface = renderer.render(*frame);
        }
        ASSERT_EQ(corvane::test::keepPicture(dir / name, *surface, log, scale), "");
        for (const std::string& fault :
             corvane::test::glyphPixelFaults(dir / name, render::FontMap::current())) {
          ADD_FAILURE() << fault;
        }
      }
      screen->view()->removeFromSuperview();
    }
  }
}

}  // namespace
}  // namespace corvane::today::test
