/*
 * Checks the solar and lunar calculations and the local-time helpers against known values, with
 * all instants in Unix seconds. It covers Tokyo's midsummer sunrise and sunset to within five
 * minutes, and the lack of any sunrise at a high-Arctic place in both winter and summer. It also
 * covers moon phase names and codes, the daily delay of moonrise, ISO local times with their
 * offsets, and zone offsets from longitude alone or from the real zone with daylight saving.
 */
#include "service/Astronomy.h"

#include <gtest/gtest.h>

#include <cmath>

#include "service/LocalTime.h"

namespace corvane::service {
namespace {

constexpr double kTokyoLat = 35.7;
constexpr double kTokyoLon = 139.7;
// UTC midnight minus this offset is Tokyo's local midnight, the base every expected time is built
// on.
constexpr int kJstOffset = 9 * 3600;

TEST(AstronomyTest, tokyoMidsummerSunriseAndSunsetWithinMinutesOfTheAlmanac) {
  // 21 June 2024 in Tokyo: sunrise 04:25, sunset 19:00 JST.
  double date = 1718928000;  // 2024-06-21 00:00 UTC
  auto sun = Astronomy::sunEvents(date, kTokyoLat, kTokyoLon);
  ASSERT_TRUE(sun.rise && sun.set);
  // Expected: local midnight (date minus 9 hours) plus 4 h 25 min, within five minutes either way.
  EXPECT_NEAR(*sun.rise, date - kJstOffset + (4 * 60 + 25) * 60, 5 * 60);
  EXPECT_NEAR(*sun.set, date - kJstOffset + (19 * 60 + 0) * 60, 5 * 60);
  // At local noon the sun stands above 70 degrees, and at local midnight below -20.
  EXPECT_GT(Astronomy::sunElevationDegrees(date - kJstOffset + 12 * 3600, kTokyoLat, kTokyoLon),
            70);
  EXPECT_LT(Astronomy::sunElevationDegrees(date - kJstOffset, kTokyoLat, kTokyoLon), -20);
}

TEST(AstronomyTest, polarNightAndMidnightSunHaveNoSunrise) {
  double december = 1734220800;  // 2024-12-15
  double june = 1718928000;      // 2024-06-21
  for (double date : {december, june}) {
    // At 78.2 degrees north the sun stays down all day in December and up all day in June; both
    // give neither rise nor set.
    auto sun = Astronomy::sunEvents(date, 78.2, 15.6);  // Longyearbyen
    EXPECT_FALSE(sun.rise);
    EXPECT_FALSE(sun.set);
  }
}

TEST(AstronomyTest, moonPhasesMatchKnownDates) {
  struct Case {
    double at;
    const char* name;
    const char* code;
  };
  for (Case c : {Case{1704974220, "New Moon", "N"},        // 2024-01-11 11:57 UTC
                 Case{1705549980, "First Quarter", "FQ"},  // 2024-01-18 03:53 UTC
                 Case{1706205240, "Full Moon", "F"},       // 2024-01-25 17:54 UTC
                 Case{1706915880, "Last Quarter", "LQ"},   // 2024-02-02 23:18 UTC
                 Case{1704974220 + 4 * 86400.0, "Waxing Crescent", "WXC"},
                 Case{1706205240 + 4 * 86400.0, "Waning Gibbous", "WNG"}}) {
    SCOPED_TRACE(c.name);
    double age = Astronomy::moonAgeDays(c.at);
    EXPECT_EQ(Astronomy::moonPhaseName(age), c.name);
    EXPECT_EQ(Astronomy::moonPhaseCode(age), c.code);
  }
}

TEST(AstronomyTest, moonRisesAboutFiftyMinutesLaterEachDaySoSomeDaysHaveNone) {
  double start = localMidnight(1704974220, kJstOffset);
  int daysWithoutRise = 0;
  std::optional<double> previous;
  for (int d = 0; d < 30; ++d) {
    double dayStart = start + d * 86400.0;
    // Only the day's start and the longitude are passed to moonEvents.
    auto moon = Astronomy::moonEvents(dayStart, kTokyoLon);
    if (!moon.rise) {
      ++daysWithoutRise;
      // A day without a rise breaks the chain, so the next rise is not compared across the gap,
      // where about two days would lie between them.
      previous.reset();
      continue;
    }
    EXPECT_GE(*moon.rise, dayStart);
    EXPECT_LT(*moon.rise, dayStart + 86400);
    if (previous) {
      // Consecutive rises are a day plus 50 minutes apart, within five minutes.
      EXPECT_NEAR(*moon.rise - *previous, 86400 + 50 * 60, 5 * 60);
    }
    previous = moon.rise;
  }
  // Thirty days at 50 minutes later each make about 25 hours of drift, so the rise steps past
  // midnight once, or twice at most.
  EXPECT_GE(daysWithoutRise, 1);
  EXPECT_LE(daysWithoutRise, 2);
}

TEST(LocalTimeTest, writesLocalTimesWithTheirOffset) {
  struct Case {
    std::int64_t at;
    int offset;
    const char* text;
  };
  for (Case c :
       {Case{0, 0, "1970-01-01T00:00:00+0000"},
        Case{1662044400, 8 * 3600, "2022-09-01T23:00:00+0800"},
        Case{1662044400, -(3 * 3600 + 1800), "2022-09-01T11:30:00-0330"},
        Case{1709164800, 0, "2024-02-29T00:00:00+0000"}, Case{-1, 0, "1969-12-31T23:59:59+0000"}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(isoLocalTime(c.at, c.offset), c.text);
  }
  EXPECT_STREQ(weekdayName(civilTime(1662044400, 8 * 3600).weekday), "Thursday");
  EXPECT_EQ(offsetWithColon(-(3 * 3600 + 1800)), "-03:30");
  // At +08:00 this instant is 23:00 local, so local midnight is 23 hours earlier.
  EXPECT_EQ(localMidnight(1662044400, 8 * 3600), 1662044400 - 23 * 3600);
}

TEST(LocalTimeTest, approximateOffsetFollowsTheLongitude) {
  // The offset follows longitude in 15-degree steps: 139.7 / 15 ≈ 9.3 rounds to 9 hours, -74 / 15
  // ≈ -4.9 to -5, and ±180 gives ±12.
  EXPECT_EQ(approximateZoneOffset(35.7, 139.7, 0), 9 * 3600);
  EXPECT_EQ(approximateZoneOffset(31.2, 121.5, 0), 8 * 3600);
  EXPECT_EQ(approximateZoneOffset(40.7, -74.0, 0), -5 * 3600);
  EXPECT_EQ(approximateZoneOffset(0, 180.0, 0), 12 * 3600);
  EXPECT_EQ(approximateZoneOffset(0, -180.0, 0), -12 * 3600);
}

TEST(LocalTimeTest, placeOffsetsComeFromTheRealZoneWithDaylightSaving) {
  double january = 1705287600;
  double july = 1721012400;
  EXPECT_EQ(placeZoneOffset(35.7, 139.7, january), 9 * 3600);
  // New York's offset changes between January and July, which longitude alone could not give.
  EXPECT_EQ(placeZoneOffset(40.7, -74.0, january), -5 * 3600);  // New York
  EXPECT_EQ(placeZoneOffset(40.7, -74.0, july), -4 * 3600);
  // A half-hour offset comes through as 5 h 30 min.
  EXPECT_EQ(placeZoneOffset(28.6, 77.2, july), 5 * 3600 + 1800);  // Delhi
  // Far out at sea no zone is known; the longitude decides.
  EXPECT_EQ(placeZoneOffset(0.0, -140.0, july), -9 * 3600);
}

}  // namespace
}  // namespace corvane::service
