#include "service/SyntheticWeather.h"

#include <gtest/gtest.h>

#include "service/ClimateGrid.h"

namespace corvane::service {
namespace {

// The mean of hourly temperatures over a month that starts at `fromSeconds`.
double monthlyMean(const Place& place, double fromSeconds, int days) {
  double sum = 0;
  const int hours = days * 24;
  for (int h = 0; h < hours; ++h)
    sum += SyntheticWeather::at(place, fromSeconds + h * 3600.0).temperatureC;
  return sum / hours;
}

// Monthly mean temperatures of the WMO climate normals 1991-2020 as the national services
// publish them (Icelandic Met Office for Reykjavik, INAMHI for Quito, the Meteorological
// Service Singapore for Changi, Roshydromet for Yakutsk, the UAE's National Center of
// Meteorology for Dubai airport), rounded to the degree. Each month must come out within
// 3 degrees of its normal: a place with the wrong climate misses by far more (Quito at sea
// level would be near 27, Yakutsk by the sea near -10, Reykjavik inland near -10).
TEST(SyntheticWeatherTest, fivePlacesLookLikeThemselvesInJanuaryAndJuly) {
  struct Case {
    const char* name;
    double latitude;  // as the clients send it: one decimal
    double longitude;
    double januaryNormalC;
    double julyNormalC;
  };
  const Case cases[] = {
      {"Reykjavik", 64.1, -21.9, 0, 11}, {"Quito", -0.2, -78.5, 14, 14},
      {"Singapore", 1.3, 103.9, 27, 28}, {"Yakutsk", 62.0, 129.7, -38, 20},
      {"Dubai", 25.1, 55.3, 20, 35},
  };
  constexpr double kJanuary2024 = 1704067200;  // 2024-01-01 00:00 UTC
  constexpr double kJuly2024 = 1719792000;     // 2024-07-01 00:00 UTC
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Place place = Place::fromDegrees(c.latitude, c.longitude);
    EXPECT_NEAR(monthlyMean(place, kJanuary2024, 31), c.januaryNormalC, 3.0);
    EXPECT_NEAR(monthlyMean(place, kJuly2024, 31), c.julyNormalC, 3.0);
  }
}

// Dry heat does not feel hotter than it is: desert afternoons stay at the air temperature,
// and so do a hot humid hour and a cold windy one outside the range each index was fitted to.
TEST(SyntheticWeatherTest, feelsLikeKeepsEachIndexToItsRange) {
  struct Case {
    double tempC;
    double rh;
    double windKmh;
    double feelsLikeC;
  };
  const Case cases[] = {
      {26.9, 90, 0, 26.9},   // below the heat index's range
      {38.0, 39, 0, 38.0},   // too dry for it: Alice Springs in January
      {35.0, 60, 0, 45.1},   // 95 F at 60 % is 113 F on the heat index table
      {27.0, 40, 0, 27.0},   // its lowest corner never feels cooler than the air
      {46.0, 80, 0, 58.0},   // past the end of its table
      {10.1, 50, 30, 10.1},  // too warm for wind chill
      {5.0, 50, 4.8, 5.0},   // too calm for it
      {-10.0, 50, 20, -17.9},
      {10.0, 50, 5, 9.8},  // its warm, calm corner never feels warmer than the air
      {18.0, 50, 40, 18.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tempC << " C, " << c.rh << " %, " << c.windKmh << " km/h");
    EXPECT_NEAR(SyntheticWeather::feelsLike(c.tempC, c.rh, c.windKmh), c.feelsLikeC, 0.15);
  }
}

TEST(SyntheticWeatherTest, elevationAndContinentalityComeFromTheClimateGrid) {
  const ClimateGrid& grid = ClimateGrid::shared();
  ASSERT_FALSE(grid.empty());
  ClimateCell quito = grid.at(-0.2, -78.5);
  EXPECT_GT(quito.elevationMetres, 2000);
  ClimateCell yakutsk = grid.at(62.0, 129.7);
  ClimateCell reykjavik = grid.at(64.1, -21.9);
  EXPECT_GT(yakutsk.landWestwardKm, 3000);
  EXPECT_GT(yakutsk.landUpwind, reykjavik.landUpwind);
  ClimateCell pacific = grid.at(0.0, -150.0);
  EXPECT_EQ(pacific.elevationMetres, 0);
  EXPECT_EQ(pacific.landAround, 0);
  EXPECT_EQ(pacific.landWestwardKm, 0);
}

TEST(SyntheticWeatherTest, aDamagedGridIsRefused) {
  for (const char* text :
       {"", "# only a comment\n", "cells 2 4 0.5\nAAAA\n", "cells 1 1 180\nAAAA\n",
        "cells 1 2 180\nAAAAAAA\n", "cells 1 2 180\nAAAA-AAA\n"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ClimateGrid::fromText(text));
  }
  // The smallest whole globe: two cells of 180 degrees.
  auto grid = ClimateGrid::fromText("cells 1 2 180\nKAAAKAAA\n");
  ASSERT_TRUE(grid) << grid.error().message;
  EXPECT_EQ(grid->at(10, 10).elevationMetres, 1200);  // "K" is 10: (10 << 2) * 40 - 400
}

}  // namespace
}  // namespace corvane::service
