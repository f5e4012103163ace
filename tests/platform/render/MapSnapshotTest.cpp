#include "platform/render/MapSnapshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/maps/CalloutView.h"
#include "platform/maps/MapRaster.h"
#include "platform/maps/MapView.h"
#include "platform/render/DrawingLog.h"
#include "platform/render/FontMap.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::render {
namespace {

using location::LocationCoordinate2D;

std::uint32_t opaqueRgba8(ui::Color c) {
  auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(v * 255)); };
  return channel(c.r) << 24 | channel(c.g) << 16 | channel(c.b) << 8 | 0xFF;
}

// Pictures go to $CORVANE_MAP_PICTURES when it is set, for a person to look at.
void keep(const Surface& picture, const char* name) {
  if (const char* dir = std::getenv("CORVANE_MAP_PICTURES")) {
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(picture.writePng(std::filesystem::path(dir) / name).ok());
  }
}

class MapSnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(installBundleFonts().ok());
    ASSERT_TRUE(maps::WorldMap::shared()) << maps::WorldMap::shared().error().message;
    map = maps::MapView::make(ui::Rect::make(0, 0, 390, 700));
  }
  // The colour drawn where a coordinate appears.
  std::uint32_t colourAt(const Surface& picture, LocationCoordinate2D where) const {
    const ui::Point p = map->convert(where);
    return picture.pixelRgba8(static_cast<int>(p.x), static_cast<int>(p.y));
  }
  testing::TestEnvironment env;
  std::shared_ptr<maps::MapView> map;
  maps::MapPalette palette = maps::MapPalette::night();
};

TEST_F(MapSnapshotTest, theWholeWorldHangsInTheNightSky) {
  const Surface picture = renderMapView(*map);
  keep(picture, "map-world.png");
  EXPECT_EQ(picture.pixelRgba8(10, 10), opaqueRgba8(palette.sky));  // above the map's top edge
  EXPECT_EQ(colourAt(picture, {62.0, 100.0}), opaqueRgba8(palette.land));   // Siberia
  EXPECT_EQ(colourAt(picture, {-25.0, 130.0}), opaqueRgba8(palette.land));  // Australia
  EXPECT_EQ(colourAt(picture, {0.0, -140.0}), opaqueRgba8(palette.sea));    // the Pacific
  EXPECT_EQ(colourAt(picture, {30.0, -40.0}), opaqueRgba8(palette.sea));    // the Atlantic

  map->setRegion({{28, 104}, {55, 67}}, false);  // the overview for Chinese users
  const Surface china = renderMapView(*map);
  keep(china, "map-china.png");
  EXPECT_EQ(colourAt(china, {20.0, 118.0}), opaqueRgba8(palette.sea));  // the South China Sea
  EXPECT_EQ(colourAt(china, {36.0, 92.0}), opaqueRgba8(palette.land));  // Qinghai
}

// A map is one view among others: the screen's renderer draws it in its place, and again
// once its region changed.
TEST_F(MapSnapshotTest, aMapInAScreenIsDrawnWithTheScreen) {
  auto screen = ui::View::make(ui::Rect::make(0, 0, 390, 844));
  screen->setBackgroundColor(ui::Color::black());
  map->setFrame(ui::Rect::make(0, 100, 390, 700));
  screen->addSubview(map);
  ViewRenderer renderer;
  auto onScreen = [&](const Surface& picture, LocationCoordinate2D where) {
    const ui::Point p = map->convert(where);
    return picture.pixelRgba8(static_cast<int>(p.x), static_cast<int>(p.y) + 100);
  };
  Surface picture = renderer.render(*screen);
  EXPECT_EQ(picture.pixelRgba8(10, 50), 0x000000FFu);                       // above the map
  EXPECT_EQ(onScreen(picture, {-25.0, 130.0}), opaqueRgba8(palette.land));  // Australia
  EXPECT_FALSE(ViewRenderer::needsDisplay(*screen));

  map->setRegion({{20.0, 118.0}, {10, 10}}, false);
  EXPECT_TRUE(ViewRenderer::needsDisplay(*screen));
  picture = renderer.render(*screen);
  EXPECT_EQ(onScreen(picture, {20.0, 118.0}), opaqueRgba8(palette.sea));  // the South China Sea
}

TEST_F(MapSnapshotTest, aCityViewShowsTheCoastBordersAPinAndItsCallout) {
  map->setRegion({{35.68, 139.76}, {2, 2}}, false);
  auto pin = maps::PointAnnotation::make({35.6895, 139.6917}, "Tokyo", "Tokyo, Japan");
  map->addAnnotation(pin);
  env.runUntilIdle();
  auto view = map->viewFor(*pin);
  ASSERT_TRUE(view);
  view->setCanShowCallout(true);
  auto check = ui::Button::make(ui::Rect::make(0, 0, 30, 30));
  check->setImage(ui::Image::named("040-check"), ui::ControlState::normal);
  view->setLeftCalloutAccessoryView(check);
  map->selectAnnotation(pin, true);
  const Surface picture = renderMapView(*map, 2);
  keep(picture, "map-tokyo.png");
  auto at = [&](LocationCoordinate2D where) {
    const ui::Point p = map->convert(where);
    return picture.pixelRgba8(static_cast<int>(p.x * 2), static_cast<int>(p.y * 2));
  };
  EXPECT_EQ(at({35.40, 139.80}), opaqueRgba8(palette.sea));   // Tokyo Bay
  EXPECT_EQ(at({36.10, 139.50}), opaqueRgba8(palette.land));  // inland, north of the city
  ASSERT_TRUE(map->callout());
  const ui::Rect callout = map->callout()->frame();
  EXPECT_LT(callout.maxY(), view->frame().minY() + 1);  // above the pin
  EXPECT_NE(picture.pixelRgba8(static_cast<int>(callout.midX() * 2),
                               static_cast<int>(callout.minY() * 2 + 1)),
            at({35.40, 139.80}));
}

TEST_F(MapSnapshotTest, farAcrossTheDateLineTheWorldRepeats) {
  map->setRegion({{-17.0, 180.0}, {10, 10}}, false);  // Fiji, either side of the meridian
  const Surface picture = renderMapView(*map);
  keep(picture, "map-fiji.png");
  EXPECT_EQ(colourAt(picture, {-17.8, 178.0}), opaqueRgba8(palette.land));  // Viti Levu
  // Vanua Levu runs on past the meridian, in one piece.
  const int meridian = static_cast<int>(map->convert(LocationCoordinate2D{-16.5, 180.0}).x);
  const int north = static_cast<int>(map->convert(LocationCoordinate2D{-16.0, 180.0}).y);
  const int south = static_cast<int>(map->convert(LocationCoordinate2D{-17.0, 180.0}).y);
  int landEast = 0;
  for (int y = north; y < south; ++y) {
    for (int x = meridian + 1; x < meridian + 8; ++x) {
      landEast += picture.pixelRgba8(x, y) == opaqueRgba8(palette.land);
    }
  }
  EXPECT_GT(landEast, 0);
}

// The texts of a callout keep clear of its border on every side, whatever they say: short,
// long enough to be cut, in Chinese, with or without a subtitle.
TEST(MapCalloutTest, itsTextsKeepClearOfItsBorder) {
  testing::TestEnvironment env;
  ASSERT_TRUE(installBundleFonts().ok());
  const struct {
    const char* title;
    std::optional<std::string> subtitle;
  } cases[] = {
      {"Tokyo", "Tokyo, Japan"},
      {"Llanfairpwllgwyngyll", "Llanfairpwllgwyngyll, Isle of Anglesey, United Kingdom"},
      {"乌鲁木齐", "乌鲁木齐, 新疆, 中国"},
      {"Yakutsk", std::nullopt},
  };
  // The inset the app's boxes of text keep, from the outside of the border.
  constexpr double kInset = 8;
  // The renderer brings the measure of the fonts it draws with; a callout sizes itself by it.
  ViewRenderer renderer({.scale = 2, .time = std::nullopt});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    auto callout = maps::CalloutView::make();
    auto check = ui::View::make(ui::Rect::make(0, 0, 30, 30));
    callout->configure(c.title, c.subtitle, check, nullptr, 300);
    callout->setTailX(callout->frame().width() / 2);
    callout->layoutIfNeeded();
    DrawingLog log;
    {
      const DrawingLog::Scope logged(log);
      keep(renderer.render(*callout), (std::string("callout-") + c.title + ".png").c_str());
    }
    ASSERT_EQ(log.texts.size(), c.subtitle ? 2u : 1u);
    // The panel is the callout above its tail; its border is a point wide.
    const double panelHeight = callout->frame().height() - maps::CalloutView::kTailHeight + 1;
    const double width = callout->frame().width();
    for (const DrawingLog::Text& text : log.texts) {
      SCOPED_TRACE(text.string);
      // The log is in pixels; two a point here.
      const ui::Rect ink = ui::Rect::make(text.ink.x() / 2, text.ink.y() / 2, text.ink.width() / 2,
                                          text.ink.height() / 2);
      ASSERT_FALSE(ink.isEmpty());
      EXPECT_GE(ink.minX(), kInset);
      EXPECT_GE(ink.minY(), kInset);
      EXPECT_GE(width - ink.maxX(), kInset);
      EXPECT_GE(panelHeight - ink.maxY(), kInset);
    }
  }
}

TEST(WorldMapShapes, refuseTruncatedOrForeignBytes) {
  for (const std::string& bytes :
       {std::string(""), std::string("CVMP\x02\x01\0\0", 8), std::string("XXXX\x01\x01\0\0", 8),
        std::string("CVMP\x01\x01\0\0\0\0\0\0\x01\0\0\0", 16)}) {
    auto map = maps::WorldMap::fromBytes(bytes);
    ASSERT_FALSE(map);
    EXPECT_EQ(map.error().kind, foundation::ErrorKind::Parse);
  }
}

}  // namespace
}  // namespace corvane::render
