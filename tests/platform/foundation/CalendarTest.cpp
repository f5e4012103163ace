/*
 * Checks how Calendar, built from a locale and a zone name, finds the start of an hour or a day,
 * how long a day is across a daylight saving change, and what single fields an instant has. It
 * also covers NaN instants, unknown zones and the device's current zone. Each case compares
 * startOf, interval, adding or component against instants derived from k20220901T1500Z and kHour.
 */
#include "platform/foundation/Calendar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/foundation/TimeZoneInfo.h"
#include "tests/support/TestValues.h"

namespace corvane::foundation {
namespace {

using corvane::testing::k20220901T1500Z;
using corvane::testing::kHour;

TEST(Calendar, startsOfHoursAndDaysInTheZone) {
  struct Case {
    const char* zone;
    CalendarUnit unit;
    double instant;
    double start;
  };
  // Worked example: Asia/Shanghai is eight hours ahead, so k20220901T1500Z is 23:00 local there
  // and its day began 23 hours earlier. In UTC the same instant is 15:00, so its day began 15
  // hours earlier. Adding 1799 seconds stays inside the same hour.
  const Case cases[] = {
      {"Asia/Shanghai", CalendarUnit::hour, k20220901T1500Z + 1799, k20220901T1500Z},
      {"Asia/Shanghai", CalendarUnit::day, k20220901T1500Z, k20220901T1500Z - 23 * kHour},
      {"UTC", CalendarUnit::day, k20220901T1500Z, k20220901T1500Z - 15 * kHour},
      // Half-hour zones start their hours at half past in UTC.
      {"Asia/Kolkata", CalendarUnit::hour, k20220901T1500Z, k20220901T1500Z - 0.5 * kHour},
      // The start of an hour is its own start.
      {"Asia/Shanghai", CalendarUnit::hour, k20220901T1500Z, k20220901T1500Z},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    // Exact equality is required, so startOf must land on whole seconds with no rounding drift.
    EXPECT_EQ(Calendar("en_US", c.zone).startOf(c.unit, c.instant), c.start);
  }
}

TEST(Calendar, daysFollowDaylightSavingChanges) {
  const Calendar newYork("en_US", "America/New_York");
  // 2022-11-06 lasts 25 hours in New York; its midnight is 04:00Z (still daylight time).
  const double midnight = 1667707200.0;
  // Twenty hours after midnight is still the same local day in a 25-hour day, so startOf must go
  // back to local midnight rather than step by fixed 24-hour days.
  EXPECT_EQ(newYork.startOf(CalendarUnit::day, midnight + 20 * kHour), midnight);
  const Calendar::Interval day = newYork.interval(CalendarUnit::day, midnight + kHour);
  EXPECT_EQ(day.start, midnight);
  // The extra hour comes from clocks falling back; counting 24-hour days would give 24 * kHour
  // here.
  EXPECT_EQ(day.end - day.start, 25 * kHour);
  // Hours are added as elapsed seconds, so going back two hours across midnight gives exactly
  // midnight minus 7200.
  EXPECT_EQ(newYork.adding(CalendarUnit::hour, -2, midnight), midnight - 2 * kHour);
}

TEST(Calendar, componentsAndOddInstants) {
  const Calendar shanghai("en_US", "Asia/Shanghai");
  // Shanghai reads 23 at 15:00Z, and one hour later it is past local midnight, so the day of the
  // month becomes 2.
  EXPECT_EQ(shanghai.component(CalendarUnit::hour, k20220901T1500Z), 23);
  EXPECT_EQ(shanghai.component(CalendarUnit::day, k20220901T1500Z + kHour), 2);
  EXPECT_EQ(Calendar("en_US", "UTC").component(CalendarUnit::hour, k20220901T1500Z), 15);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN in gives NaN out for startOf, while component returns 0 instead of a field value.
  EXPECT_TRUE(std::isnan(shanghai.startOf(CalendarUnit::day, nan)));
  EXPECT_EQ(shanghai.component(CalendarUnit::day, nan), 0);
  // An unknown zone counts as UTC.
  EXPECT_EQ(Calendar("en_US", "No/Such_Zone").component(CalendarUnit::hour, k20220901T1500Z), 15);
}

TEST(Calendar, currentFollowsTheDevicesZone) {
  TimeZoneInfo::setCurrentForTesting("Asia/Tokyo");
  // Tokyo is nine hours ahead, so 15:00Z reads as hour 0 of the next local day.
  EXPECT_EQ(Calendar::current().component(CalendarUnit::hour, k20220901T1500Z), 0);
  // Clears the override so later tests see the process zone again.
  TimeZoneInfo::setCurrentForTesting(std::nullopt);
}

}  // namespace
}  // namespace corvane::foundation
