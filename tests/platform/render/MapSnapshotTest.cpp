#include "platform/render/MapSnapshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/maps/MapRaster.h"
#include "platform/maps/MapView.h"
#include "platform/render/FontMap.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::render {
namespace {

using location::LocationCoordinate2D;

std::uint32_t rgba8(ui::Color c) {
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
  EXPECT_EQ(picture.pixelRgba8(10, 10), rgba8(palette.sky));          // above the map's top edge
  EXPECT_EQ(colourAt(picture, {62.0, 100.0}), rgba8(palette.land));   // Siberia
  EXPECT_EQ(colourAt(picture, {-25.0, 130.0}), rgba8(palette.land));  // Australia
  EXPECT_EQ(colourAt(picture, {0.0, -140.0}), rgba8(palette.sea));    // the Pacific
  EXPECT_EQ(colourAt(picture, {30.0, -40.0}), rgba8(palette.sea));    // the Atlantic

  map->setRegion({{28, 104}, {55, 67}}, false);  // the overview for Chinese users
  const Surface china = renderMapView(*map);
  keep(china, "map-china.png");
  EXPECT_EQ(colourAt(china, {20.0, 118.0}), rgba8(palette.sea));  // the South China Sea
  EXPECT_EQ(colourAt(china, {36.0, 92.0}), rgba8(palette.land));  // Qinghai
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
  EXPECT_EQ(picture.pixelRgba8(10, 50), 0x000000FFu);                 // above the map
  EXPECT_EQ(onScreen(picture, {-25.0, 130.0}), rgba8(palette.land));  // Australia
  EXPECT_FALSE(ViewRenderer::needsDisplay(*screen));

  map->setRegion({{20.0, 118.0}, {10, 10}}, false);
  EXPECT_TRUE(ViewRenderer::needsDisplay(*screen));
  picture = renderer.render(*screen);
  EXPECT_EQ(onScreen(picture, {20.0, 118.0}), rgba8(palette.sea));  // the South China Sea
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
  EXPECT_EQ(at({35.40, 139.80}), rgba8(palette.sea));   // Tokyo Bay
  EXPECT_EQ(at({36.10, 139.50}), rgba8(palette.land));  // inland, north of the city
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
  EXPECT_EQ(colourAt(picture, {-17.8, 178.0}), rgba8(palette.land));  // Viti Levu
  // Vanua Levu runs on past the meridian, in one piece.
  const int meridian = static_cast<int>(map->convert(LocationCoordinate2D{-16.5, 180.0}).x);
  const int north = static_cast<int>(map->convert(LocationCoordinate2D{-16.0, 180.0}).y);
  const int south = static_cast<int>(map->convert(LocationCoordinate2D{-17.0, 180.0}).y);
  int landEast = 0;
  for (int y = north; y < south; ++y) {
    for (int x = meridian + 1; x < meridian + 8; ++x) {
      landEast += picture.pixelRgba8(x, y) == rgba8(palette.land);
    }
  }
  EXPECT_GT(landEast, 0);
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
