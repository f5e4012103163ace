#include "platform/maps/MapRaster.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace corvane::maps {
namespace {

// The binary shapes of one level: a square island 80 degrees wide with a square lake in it,
// and a border line across the north.
std::string islandShapes() {
  std::string bytes("CVMP\x01\x01\0\0", 8);
  auto put = [&bytes](auto value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
  };
  auto square = [&](std::int16_t half) {
    put(std::uint32_t{5});
    for (auto [x, y] :
         {std::pair{-half, -half}, {half, -half}, {half, half}, {-half, half}, {-half, -half}}) {
      put(static_cast<std::int16_t>(x));
      put(static_cast<std::int16_t>(y));
    }
  };
  put(std::uint32_t{0});  // for every zoom
  put(std::uint32_t{1});  // polygons
  put(std::uint32_t{1});  // lines
  for (std::int16_t v : {-4000, -4000, 4000, 4000}) put(v);
  put(std::uint16_t{2});
  square(4000);
  square(1000);
  for (std::int16_t v : {-6000, 5000, 6000, 5000}) put(v);
  put(std::uint32_t{2});
  for (std::int16_t v : {-6000, 5000, 6000, 5000}) put(v);
  return bytes;
}

TEST(MapRaster, fillsLandAroundItsLakesWithAShoreAndDrawsBordersAndTheSky) {
  auto shapes = WorldMap::fromBytes(islandShapes());
  ASSERT_TRUE(shapes) << shapes.error().message;
  const MapPalette palette = MapPalette::night();
  MapRaster raster(*shapes, palette);
  const ui::Size view{360, 600};
  const MapCamera camera = MapCamera::fitting({{0, 0}, {180, 360}}, view);
  const auto image = raster.draw(camera, view);
  ASSERT_TRUE(image->bitmap());
  EXPECT_EQ(image->size(), view);  // 180 x 300 pixels at two points a pixel
  auto colourAt = [&](LocationCoordinate2D where) {
    const ui::Point p = camera.pointFor(where, view);
    return image->pixelColor(static_cast<int>(p.x / 2), static_cast<int>(p.y / 2));
  };
  auto near = [](std::optional<ui::Color> a, ui::Color b) {
    return a && std::abs(a->r - b.r) < 0.01 && std::abs(a->g - b.g) < 0.01 &&
           std::abs(a->b - b.b) < 0.01;
  };
  EXPECT_TRUE(near(colourAt({25, 25}), palette.land));
  EXPECT_TRUE(near(colourAt({-30, -30}), palette.land));
  EXPECT_TRUE(near(colourAt({0, 0}), palette.sea));  // the lake
  EXPECT_TRUE(near(colourAt({0, 70}), palette.sea));
  EXPECT_TRUE(near(colourAt({50, 0}), palette.border));
  EXPECT_TRUE(near(image->pixelColor(5, 2), palette.sky) ||
              near(image->pixelColor(5, 2), palette.star));

  // Along the equator: sea, one pixel of shore, land up to the lake, shore, the lake.
  const int row = static_cast<int>(camera.pointFor({0, 0}, view).y / 2);
  std::string strip;
  for (int x = 0; x < 180; ++x) {
    const auto c = image->pixelColor(x, row);
    strip += near(c, palette.land)    ? 'L'
             : near(c, palette.shore) ? 's'
             : near(c, palette.sea)   ? '~'
                                      : '?';
  }
  EXPECT_EQ(strip.find('?'), std::string::npos) << strip;
  EXPECT_NE(strip.find("~sLLLL"), std::string::npos) << strip;
  EXPECT_NE(strip.find("LLLLs~"), std::string::npos) << strip;
  EXPECT_EQ(std::count(strip.begin(), strip.end(), 's'), 4) << strip;
}

}  // namespace
}  // namespace corvane::maps
