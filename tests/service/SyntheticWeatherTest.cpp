#include "service/SyntheticWeather.h"

#include <gtest/gtest.h>

#include "service/ClimateGrid.h"

namespace corvane::service {
namespace {

// A month of hourly weather from `fromSeconds`: the mean temperature and the rain in all.
struct Month {
  double meanC = 0;
  double rainMm = 0;
};

Month month(const Place& place, double fromSeconds, int days) {
  Month m;
  const int hours = days * 24;
  for (int h = 0; h < hours; ++h) {
    const Conditions c = SyntheticWeather::at(place, fromSeconds + h * 3600.0);
    m.meanC += c.temperatureC;
    m.rainMm += c.precipRateMm;
  }
  m.meanC /= hours;
  return m;
}

// Which of January and July brings the rain, from the published normals: a wet month with at
// least twice the rain of the dry one, a desert where neither month reaches 50 mm, or no
// season worth the name.
enum class Rain { WetJanuary, WetJuly, Desert, Either };

// Monthly mean temperatures and January/July rain of the WMO climate normals 1991-2020 as
// the national weather services publish them, the temperatures rounded to the degree. Each
// month's mean must come out within 3 degrees of its normal and the rain must keep the
// place's season: a place with the wrong climate misses by far more (Quito at sea level would
// be near 27, Yakutsk by the sea near -10, Santiago with a wet summer would be a monsoon town).
TEST(SyntheticWeatherTest, placesOnEveryContinentLookLikeThemselvesInJanuaryAndJuly) {
  struct Case {
    const char* name;
    double latitude;  // as the clients send it: one decimal
    double longitude;
    double januaryNormalC;
    double julyNormalC;
    Rain rain;
  };
  const Case cases[] = {
      // Europe
      {"Reykjavik", 64.1, -21.9, 0, 11, Rain::Either},  // 89 / 52 mm
      {"Paris", 48.8, 2.3, 5, 21, Rain::Either},        // 51 / 63 mm
      {"Moscow", 55.8, 37.6, -6, 20, Rain::Either},     // 53 / 85 mm
      {"Rome", 41.8, 12.6, 8, 25, Rain::WetJanuary},    // 70 / 15 mm: dry summer
      // Asia
      {"Singapore", 1.3, 103.9, 27, 28, Rain::Either},   // 220 / 150 mm
      {"Yakutsk", 62.0, 129.7, -38, 20, Rain::WetJuly},  // 8 / 40 mm
      {"Dubai", 25.1, 55.3, 20, 35, Rain::Desert},       // 11 / 0 mm
      {"Tokyo", 35.7, 139.7, 5, 26, Rain::WetJuly},      // 60 / 156 mm
      {"Mumbai", 19.1, 72.9, 24, 28, Rain::WetJuly},     // 1 / 840 mm: monsoon
      {"Beijing", 39.9, 116.4, -3, 27, Rain::WetJuly},   // 3 / 170 mm
      // Africa
      {"Cairo", 30.0, 31.2, 14, 28, Rain::Desert},        // 5 / 0 mm
      {"Cape Town", -34.0, 18.6, 21, 13, Rain::WetJuly},  // 10 / 80 mm: dry summer
      // North America
      {"Anchorage", 61.2, -149.9, -8, 15, Rain::WetJuly},  // 19 / 46 mm
      {"Phoenix", 33.4, -112.0, 13, 35, Rain::Desert},     // 23 / 27 mm
      // South America
      {"Quito", -0.2, -78.5, 14, 14, Rain::WetJanuary},      // 100 / 20 mm
      {"Santiago", -33.4, -70.7, 21, 9, Rain::WetJuly},      // 1 / 73 mm: dry summer
      {"Lima", -12.0, -77.1, 23, 17, Rain::Desert},          // 1 / 1 mm: cold coast
      {"Buenos Aires", -34.6, -58.4, 25, 11, Rain::Either},  // 130 / 70 mm
      // Australia
      {"Alice Springs", -23.7, 133.9, 29, 12, Rain::Desert},  // 40 / 14 mm
      {"Perth", -32.0, 115.9, 25, 13, Rain::WetJuly},         // 15 / 140 mm: dry summer
  };
  constexpr double kJanuary2024 = 1704067200;  // 2024-01-01 00:00 UTC
  constexpr double kJuly2024 = 1719792000;     // 2024-07-01 00:00 UTC
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Place place = Place::fromDegrees(c.latitude, c.longitude);
    const Month january = month(place, kJanuary2024, 31);
    const Month july = month(place, kJuly2024, 31);
    EXPECT_NEAR(january.meanC, c.januaryNormalC, 3.0);
    EXPECT_NEAR(july.meanC, c.julyNormalC, 3.0);
    switch (c.rain) {
      case Rain::WetJanuary:
        EXPECT_GE(january.rainMm, 2 * july.rainMm) << january.rainMm << " / " << july.rainMm;
        break;
      case Rain::WetJuly:
        EXPECT_GE(july.rainMm, 2 * january.rainMm) << january.rainMm << " / " << july.rainMm;
        break;
      case Rain::Desert:
        EXPECT_LT(january.rainMm, 50);
        EXPECT_LT(july.rainMm, 50);
        break;
      case Rain::Either:
        break;
    }
  }
}

// Dry heat does not feel hotter than it is: desert afternoons stay at the air temperature,
// and so do a hot humid hour and a cold windy one outside the range each index was fitted to.
// A clear or nearly clear sky's phrase fits the hour: the day's words name the sun, and the
// pictures that go with them are a sun's.
TEST(SyntheticWeatherTest, phrasesOfAClearSkyFitTheHour) {
  using Kind = SyntheticWeather::PhraseKind;
  struct Case {
    double cloudCover;
    bool daylight;
    Kind kind;
    const char* phrase;
  } cases[] = {
      {0.1, true, Kind::Observation, "Sunny"},     {0.1, false, Kind::Observation, "Clear"},
      {0.3, true, Kind::Observation, "Fair"},      {0.3, false, Kind::Observation, "Mostly Clear"},
      {0.3, true, Kind::Forecast, "Mostly Sunny"}, {0.3, false, Kind::Forecast, "Mostly Clear"},
      {0.1, false, Kind::Forecast, "Clear"},
  };
  for (const Case& c : cases) {
    Conditions conditions;
    conditions.temperatureC = 15;
    conditions.visibilityKm = 16;
    conditions.cloudCover = c.cloudCover;
    conditions.daylight = c.daylight;
    SCOPED_TRACE(::testing::Message() << c.cloudCover << (c.daylight ? " day " : " night ")
                                      << (c.kind == Kind::Observation ? "now" : "forecast"));
    EXPECT_EQ(SyntheticWeather::phrase(conditions, c.kind), c.phrase);
  }
}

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
    SCOPED_TRACE(::testing::Message()
                 << c.tempC << " C, " << c.rh << " %, " << c.windKmh << " km/h");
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
