// Pictures of the Today widget, compact and expanded, for people to look at (written to the
// build's test-output folder), and a check that the compact picture shows only the upper panel.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/FontMap.h"
#include "platform/render/ViewRenderer.h"
#include "tests/CorvaneWidget/TodayFixture.h"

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

}  // namespace
}  // namespace corvane::today::test
