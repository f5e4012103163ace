// The main screen as a person sees it: drawn headless after a refresh from fixed documents.
// The reference picture is rewritten by running with CORVANE_UPDATE_REFERENCE=1.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "Corvane/foundation/PublicFunction.h"
#include "platform/render/DrawingLog.h"
#include "platform/render/FontMap.h"
#include "platform/render/ViewRenderer.h"
#include "tests/Corvane/main/MainScreenFixture.h"
#include "tests/Corvane/main/WeatherDocuments.h"

namespace corvane::app {
namespace {

class MainScreenRenderTest : public test::MainScreenFixture {
 protected:
  void SetUp() override { ASSERT_TRUE(render::installBundleFonts().ok()); }
  // The header's timer holds the header until the screen goes away, and an unanswered
  // address lookup holds its screen.
  void TearDown() override {
    while (geocoder->pendingCount() > 0) {
      geocoder->succeed(
          {location::Placemark{"People's Square", std::nullopt, "Shanghai", "China"}});
      env.runUntilIdle();
    }
    if (screen) disappear();
  }

  // A refresh at People's Square with the fixed weather and an air-quality index of 57.
  void refresh() {
    build();
    appear();
    locationManager->sendLocations({location::Location(31.23, 121.47)});
    env.runUntilIdle();
    env.advance(2.0);
    geocoder->succeed({location::Placemark{"People's Square", std::nullopt, "Shanghai", "China"}});
    env.runUntilIdle();
    answerToken();
    answerWeather(test::weatherDocument());
    answerAirQuality(test::firstAirQualityDocument(57));
  }

  // The pixels that `view` itself puts on the screen: the screen with and without it, compared.
  std::vector<ui::Point> pixelsOf(ui::View& view) {
    auto root = screen->view();
    const render::Surface with = renderer.render(*root);
    view.setHidden(true);
    const render::Surface without = renderer.render(*root);
    view.setHidden(false);
    std::vector<ui::Point> changed;
    for (int y = 0; y < with.height(); ++y)
      for (int x = 0; x < with.width(); ++x)
        if (with.pixelRgba8(x, y) != without.pixelRgba8(x, y))
          changed.push_back({double(x), double(y)});
    return changed;
  }

  static bool insideFrameOf(const ui::View& view, const std::vector<ui::Point>& points) {
    const ui::Point origin = view.convertToView({0, 0}, nullptr);
    const ui::Rect frame{origin, view.bounds().size};
    for (const auto& p : points)
      if (!frame.contains(p)) return false;
    return true;
  }

  // The screen as drawn now against reference/`name`.
  void expectReferencePicture(const std::string& name) {
    const render::Surface shot = renderer.render(*screen->view());
    const std::filesystem::path reference = std::filesystem::path(CORVANE_REFERENCE_DIR) / name;
    if (const char* update = std::getenv("CORVANE_UPDATE_REFERENCE");
        update && std::string(update) == "1") {
      std::filesystem::create_directories(reference.parent_path());
      ASSERT_TRUE(shot.writePng(reference).ok());
      GTEST_SKIP() << "wrote " << reference;
    }
    auto expected = ui::Image::fromFile(reference);
    ASSERT_NE(expected, nullptr) << "no reference; run with CORVANE_UPDATE_REFERENCE=1";
    ASSERT_EQ(expected->bitmap()->width, shot.width());
    ASSERT_EQ(expected->bitmap()->height, shot.height());
    // Small differences (font rasteriser versions) pass; a moved or missing element does not.
    int different = 0;
    for (int y = 0; y < shot.height(); ++y) {
      for (int x = 0; x < shot.width(); ++x) {
        const ui::Color a = shot.pixel(x, y);
        const ui::Color b = *expected->pixelColor(x, y);
        if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a) >
            0.1) {
          ++different;
        }
      }
    }
    EXPECT_LT(different, shot.width() * shot.height() / 200) << different << " pixels differ";
  }

  render::ViewRenderer renderer;
};

TEST_F(MainScreenRenderTest, showsTheTemperatureInPixelDigitsAndTheWeatherIcon) {
  refresh();
  auto temperature = screen->labelTemperature.lock();
  ASSERT_TRUE(temperature);
  EXPECT_EQ(temperature->font().familyName(), "PixelPlay");
  const auto digits = pixelsOf(*temperature);
  EXPECT_GT(digits.size(), 20u);
  EXPECT_TRUE(insideFrameOf(*temperature, digits));

  auto icon = screen->iconCurrentTemperature.lock();
  ASSERT_TRUE(icon && icon->image());
  const auto iconPixels = pixelsOf(*icon);
  EXPECT_GT(iconPixels.size(), 50u);
  EXPECT_TRUE(insideFrameOf(*icon, iconPixels));
}

TEST_F(MainScreenRenderTest, airQualityScaleRunsFromGreenToPurpleAtEightyPercent) {
  refresh();
  auto scale = screen->viewAQIDescription.lock();
  ASSERT_TRUE(scale);
  const render::Surface s = renderer.render(*scale);
  const int midY = s.height() / 2;
  const ui::Color left = s.pixel(4, midY);
  const ui::Color right = s.pixel(s.width() - 5, midY);
  EXPECT_NEAR(left.a, 0.8, 0.01);
  EXPECT_GT(left.g, 0.8);
  EXPECT_LT(left.r, 0.3);
  EXPECT_NEAR(right.a, 0.8, 0.01);
  EXPECT_GT(right.r, 0.35);
  EXPECT_GT(right.b, 0.35);
  EXPECT_LT(right.g, 0.1);
  // In a few flat bands, as pixel art draws a scale: not a ramp of a colour for every point.
  std::set<std::uint32_t> colors;
  for (int x = 4; x < s.width() - 4; ++x) colors.insert(s.pixelRgba8(x, midY));
  EXPECT_GE(colors.size(), 4u);
  EXPECT_LE(colors.size(), 7u);
}

// The captions are read once per process, so the Chinese one is given here as the screen's
// font step would give it.
TEST_F(MainScreenRenderTest, drawsAChineseCaptionWithTheChineseFont) {
  refresh();
  auto caption = screen->labelUVText.lock();
  ASSERT_TRUE(caption);
  caption->setText("紫外线指数");
  PublicFunction::applyLabelFont(*caption, *caption->text(), 15);
  EXPECT_EQ(caption->font().familyName(), "Zpix");
  const render::Surface s = renderer.render(*caption);
  int ink = 0;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x) ink += s.pixel(x, y).a > 0;
  EXPECT_GT(ink, 30);
}

// A first start, before any answer: every text the answer fills shows "--" instead of
// nothing, while the labels' own texts stay empty, and the unit key's sign stands out from its
// key.
TEST_F(MainScreenRenderTest, aFirstStartDrawsPlaceholdersAndAVisibleUnitKey) {
  build();
  appear();
  env.runUntilIdle();
  render::DrawingLog log;
  {
    render::DrawingLog::Scope scope(log);
    renderer.render(*screen->view());
  }
  const std::pair<const char*, std::weak_ptr<ui::Label>> labels[] = {
      {"temperature", screen->labelTemperature},
      {"feels like", screen->labelFeelslike},
      {"phrase", screen->labelCurrentWeather},
      {"wind", screen->labelWind},
      {"humidity", screen->labelHumidity},
      {"rain", screen->labelRain},
      {"range", screen->labelTemperatureRange},
      {"first hour", screen->label24HourDate1},
      {"first hour's temperature", screen->label24HourTemp1}};
  for (const auto& [name, outlet] : labels) {
    SCOPED_TRACE(name);
    auto label = outlet.lock();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text().value_or(""), "");
    const ui::Rect frame{label->convertToView({0, 0}, nullptr), label->bounds().size};
    const bool drawn = std::any_of(log.texts.begin(), log.texts.end(), [&](const auto& text) {
      return text.string == "--" && !text.ink.isEmpty() && frame.contains(text.ink.origin);
    });
    EXPECT_TRUE(drawn);
  }

  auto key = screen->btnTempUnit.lock();
  ASSERT_TRUE(key && key->imageView());
  auto root = screen->view();
  const render::Surface with = renderer.render(*root);
  key->imageView()->setHidden(true);
  const render::Surface without = renderer.render(*root);
  key->imageView()->setHidden(false);
  double contrast = 0;
  for (int y = 0; y < with.height(); ++y) {
    for (int x = 0; x < with.width(); ++x) {
      const ui::Color a = with.pixel(x, y), b = without.pixel(x, y);
      contrast = std::max(contrast, std::abs((a.r + a.g + a.b) - (b.r + b.g + b.b)) / 3);
    }
  }
  EXPECT_GT(contrast, 0.4);
}

TEST_F(MainScreenRenderTest, matchesTheReferencePicture) {
  refresh();
  expectReferencePicture("main-screen.png");
}

// The pad's layout is the phone's scene stretched by the pad rule, with its own few changes.
TEST_F(MainScreenRenderTest, matchesThePadsReferencePicture) {
  system::DeviceModel::setCurrentForTesting(system::Model::iPad10);
  refresh();
  expectReferencePicture("main-screen-pad.png");
}

}  // namespace
}  // namespace corvane::app
