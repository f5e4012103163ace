#include "platform/maps/MapCamera.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane::maps {
namespace {

constexpr ui::Size kPhone{390, 700};

TEST(MapCamera, projectsTheGlobeOntoTheUnitSquareAndBack) {
  struct Case {
    LocationCoordinate2D coordinate;
    MapPoint point;
  };
  const Case cases[] = {
      {{0, 0}, {0.5, 0.5}},
      {{0, -180}, {0, 0.5}},
      {{0, 180}, {0, 0.5}},  // the same meridian
      {{kMaxLatitude, 90}, {0.75, 0}},
      {{-89, -90}, {0.25, 1}},  // beyond the edge: on it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.coordinate.latitude) + "," +
                 std::to_string(c.coordinate.longitude));
    const MapPoint p = mapPointFor(c.coordinate);
    EXPECT_NEAR(p.x, c.point.x, 1e-9);
    EXPECT_NEAR(p.y, c.point.y, 1e-9);
  }
  for (const LocationCoordinate2D c :
       {LocationCoordinate2D{35.6895, 139.6917}, {-33.87, 151.21}, {64.15, -21.94}}) {
    const auto back = coordinateFor(mapPointFor(c));
    EXPECT_NEAR(back.latitude, c.latitude, 1e-9);
    EXPECT_NEAR(back.longitude, c.longitude, 1e-9);
  }
}

TEST(MapCamera, fitsARegionWhollyAndAsLargeAsTheViewAllows) {
  struct Case {
    const char* what;
    CoordinateRegion region;
  };
  const Case cases[] = {
      {"the whole world", {{0, 0}, {180, 360}}},
      {"China's overview", {{28, 104}, {55, 67}}},
      {"a city", {{35.6895, 139.6917}, {2, 2}}},
      {"a wide strip", {{10, 20}, {1, 40}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const MapCamera camera = MapCamera::fitting(c.region, kPhone);
    const CoordinateRegion shown = camera.region(kPhone);
    // Every corner of the asked region is in view...
    for (double dy : {-0.5, 0.5}) {
      for (double dx : {-0.5, 0.5}) {
        const LocationCoordinate2D corner{
            std::clamp(c.region.center.latitude + dy * c.region.span.latitudeDelta, -kMaxLatitude,
                       kMaxLatitude),
            c.region.center.longitude + dx * c.region.span.longitudeDelta};
        const ui::Point p = camera.pointFor(corner, kPhone);
        EXPECT_GE(p.x, -1e-6);
        EXPECT_LE(p.x, kPhone.width + 1e-6);
        EXPECT_GE(p.y, -1e-6);
        EXPECT_LE(p.y, kPhone.height + 1e-6);
      }
    }
    // ...and one of its spans fills the view, unless the whole map is shown.
    const bool fillsWidth =
        std::abs(shown.span.longitudeDelta - c.region.span.longitudeDelta) < 1e-6;
    const bool fillsHeight =
        std::abs(shown.span.latitudeDelta - c.region.span.latitudeDelta) < 1e-6;
    EXPECT_TRUE(fillsWidth || fillsHeight)
        << shown.span.latitudeDelta << " x " << shown.span.longitudeDelta;
    EXPECT_NEAR(shown.center.longitude, c.region.center.longitude, 1e-6);
  }
  // The world is as wide as the view; the map is shorter than a phone, so it sits in the middle.
  const MapCamera world = MapCamera::fitting({{0, 0}, {180, 360}}, kPhone);
  EXPECT_DOUBLE_EQ(world.worldWidth, 390);
  EXPECT_DOUBLE_EQ(world.center.y, 0.5);
}

TEST(MapCamera, findsPointsOnTheNearestCopyOfTheWorldAndBack) {
  const MapCamera camera = MapCamera::fitting({{0, 179}, {10, 10}}, kPhone);
  const ui::Point east = camera.pointFor({0, -179}, kPhone);  // across the meridian
  EXPECT_GT(east.x, kPhone.width / 2);
  EXPECT_LT(east.x, kPhone.width);
  const auto back = camera.coordinateAt(east, kPhone);
  EXPECT_NEAR(back.longitude, -179, 1e-9);
  EXPECT_NEAR(back.latitude, 0, 1e-9);
}

TEST(MapCamera, pansAndZoomsWithinTheMap) {
  const MapCamera city = MapCamera::fitting({{35.68, 139.69}, {2, 2}}, kPhone);
  // Zooming keeps the place under the fingers where it is.
  const ui::Point anchor{100, 500};
  const auto under = city.coordinateAt(anchor, kPhone);
  const MapCamera closer = city.zoomed(2, anchor, kPhone);
  EXPECT_DOUBLE_EQ(closer.worldWidth, city.worldWidth * 2);
  const auto stillUnder = closer.coordinateAt(anchor, kPhone);
  EXPECT_NEAR(stillUnder.latitude, under.latitude, 1e-9);
  EXPECT_NEAR(stillUnder.longitude, under.longitude, 1e-9);
  // A drag to the right shows what lies west.
  EXPECT_LT(city.panned(100, 0, kPhone).region(kPhone).center.longitude, 139.69);
  // Never smaller than the view, never closer than the limit, never past the top of the map.
  EXPECT_DOUBLE_EQ(city.zoomed(1e-6, anchor, kPhone).worldWidth, kPhone.width);
  EXPECT_DOUBLE_EQ(city.zoomed(1e9, anchor, kPhone).worldWidth, MapCamera::kMaxWorldWidth);
  const MapCamera top = city.panned(0, 1e7, kPhone);
  EXPECT_DOUBLE_EQ(top.center.y, kPhone.height / 2 / top.worldWidth);
  EXPECT_EQ(city.zoomed(0, anchor, kPhone), city);  // no such zoom
}

}  // namespace
}  // namespace corvane::maps
