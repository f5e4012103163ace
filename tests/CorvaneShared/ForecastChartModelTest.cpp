/*
 * Tests the pure helpers behind the forecast chart. They cover the temperature domain drawn around
 * the data's bounds, the point picked under a tap, and how a later tap toggles the selection. They
 * also cover the labels on the hourly, daily and temperature axes, and where the selection
 * annotation and its box are placed. Label results depend on zone and locale, so label texts pass
 * through plainSpaces before they are compared. point() gives each point a fresh random id.
 */
#include "CorvaneShared/ForecastChartModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/TimeZoneInfo.h"
#include "tests/support/TestValues.h"

namespace corvane::shared {
namespace {

using corvane::testing::k20220901T1500Z;
using corvane::testing::kHour;
constexpr double kDay = 24 * kHour;

// ICU 72 puts a narrow no-break space before AM/PM in en_US.
std::string plainSpaces(std::string text) {
  const std::string narrow = "\u202f";
  // Searching again from `at` works because the replacement is a single plain space, which cannot
  // match.
  for (auto at = text.find(narrow); at != std::string::npos; at = text.find(narrow, at)) {
    text.replace(at, narrow.size(), " ");
  }
  return text;
}

// Puts the temperature in the second and fourth slots, 0 in the third, no phrase, and the date
// last.
Forecast point(double date, double temp = 0) {
  return {foundation::UUID::random(), temp, 0, temp, {}, date};
}

TEST(ForecastChartModel, domainsWidenTheBoundsByTheStylesMarginAndAreNeverReversed) {
  struct Case {
    const char* name;
    TemperatureBounds bounds;
    double margin;
    TemperatureDomain expected;
  };
  // The expected domains fit this rule: subtract the margin from the low, add it to the high, and
  // put the pair in order. {15, 28} becomes {10, 33}, so the chart screen's margin is 5, while the
  // widget's is 2. {30, 10} with 5 gives 25 and 15, drawn as {15, 25}.
  const Case cases[] = {
      {"chart screen", {15, 28}, ForecastChartStyle::chartScreen().domainMargin, {10, 33}},
      {"chart screen, no points", {0, 100}, 5, {-5, 105}},
      {"widget, metric sample", {19, 31}, ForecastChartStyle::widget(8).domainMargin, {17, 33}},
      {"widget, imperial sample", {68, 87}, 2, {66, 89}},
      {"widget, no points", {0, 100}, 2, {-2, 102}},
      {"widget, hours 10..20, days 5..25", {5, 25}, 2, {3, 27}},
      {"days only, low far above high", {30, 10}, 5, {15, 25}},
      {"days only, within the margin", {14, 10}, 5, {9, 15}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(temperatureDomain(c.bounds, c.margin), c.expected);
  }
}

TEST(ForecastChartModel, theNearestPointWinsAndTiesGoToTheEarlierOne) {
  // Dates 100, 200, 300 and 250 sit at indices 0 to 3, out of date order, so ties go by list
  // position. At 275, index 2 (date 300) and index 3 (date 250) are both 25 away, and index 2
  // wins. At 226, 250 is 24 away against 26 for 200, which gives 3.
  const std::vector<Forecast> points = {point(100), point(200), point(300), point(250)};
  struct Case {
    std::optional<double> date;
    std::optional<std::size_t> expected;
  };
  const Case cases[] = {
      {0, 0},
      {149, 0},
      {150, 0},
      {151, 1},
      {226, 3},
      {225, 1},
      {275, 2},
      {1e9, 2},
      {std::nullopt, std::nullopt},
      {std::nan(""), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date ? *c.date : -1);
    // Both a missing date and NaN give no index. A date far past every point still gets the
    // nearest one, date 300.
    EXPECT_EQ(nearestPointIndex(points, c.date), c.expected);
  }
  EXPECT_FALSE(nearestPointIndex({}, 100).has_value());
}

TEST(ForecastChartModel, aTapTogglesTheSelection) {
  const Forecast a = point(100);
  Forecast sameDate = point(100);  // the same item read again: a new id
  const Forecast b = point(200);
  struct Case {
    const char* name;
    std::optional<Forecast> selected;
    std::optional<Forecast> found;
    PointMatching matching;
    std::optional<double> expectedDate;
  };
  // By date, tapping a point with the selection's date clears the selection even though the ids
  // differ. By id, that same new reading counts as another point and gets selected. Tapping off
  // the chart clears the selection.
  const Case cases[] = {
      {"nothing, nothing", std::nullopt, std::nullopt, PointMatching::byDate, std::nullopt},
      {"nothing, a point", std::nullopt, a, PointMatching::byDate, 100},
      {"the selected point again", a, sameDate, PointMatching::byDate, std::nullopt},
      {"another point", a, b, PointMatching::byDate, 200},
      {"off the chart", a, std::nullopt, PointMatching::byDate, std::nullopt},
      {"matched by id: a new reading is another point", a, sameDate, PointMatching::byId, 100},
      {"matched by id: the same point", a, a, PointMatching::byId, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto after = selectionAfterTap(c.selected, c.found, c.matching);
    EXPECT_EQ(after ? std::optional(after->date) : std::nullopt, c.expectedDate);
  }
}

TEST(ForecastChartModel, hourlyMarksFallOnUtcHoursAndShowLocalOnes) {
  // Under Asia/Shanghai (the tests' zone) the marks at 00, 06, 12 and 18 UTC read 08, 14,
  // 20 and 02 local.
  const double t0000Z = k20220901T1500Z + 9 * kHour;
  struct Case {
    double date;
    const char* locale;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {t0000Z, "en_US", "Fri, 08 AM"},
      {t0000Z + 5 * kHour, "en_US", std::nullopt},
      {t0000Z + 6 * kHour, "en_US", "Fri, 02 PM"},
      {t0000Z + 6 * kHour, "en_GB", "Fri, 14"},
      {t0000Z + 12 * kHour, "en_US", "Fri, 08 PM"},
      {t0000Z + 18 * kHour, "en_US", "Sat, 02 AM"},
      {t0000Z + 19 * kHour, "en_US", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    // The cases put marks at 00, 06, 12 and 18 UTC and none at 05 or 19. A label reads the local
    // hour in the locale's own clock, 02 PM in en_US against 14 in en_GB.
    auto label = hourlyAxisLabel(c.date, c.locale);
    if (label) label = plainSpaces(*label);
    EXPECT_EQ(label, c.expected);
  }
  // In UTC the same marks read 00, 06, 12 and 18.
  EXPECT_EQ(plainSpaces(*hourlyAxisLabel(t0000Z + 6 * kHour, "en_US", "UTC")), "Fri, 06 AM");
}

TEST(ForecastChartModel, evenDayMarksReadTheUtcDayAndShowTheLocalOne) {
  // In UTC the 15th draws nothing and the 16th is labelled 16.
  const double sep15 = 1663200000.0;  // 2022-09-15T00:00Z
  // With true, only even days are labelled; with false, every day is.
  EXPECT_FALSE(dailyAxisLabel(sep15, true, "en_US", "UTC").has_value());
  EXPECT_EQ(dailyAxisLabel(sep15 + kDay, true, "en_US", "UTC"), "16");
  EXPECT_EQ(dailyAxisLabel(sep15, false, "en_US", "UTC"), "15");
  // Kept as designed: at UTC+8 the axis values are local midnights, 16:00Z the day before,
  // so local midnight of the 16th (the 15th in UTC) has no mark and that of the 17th (the
  // 16th in UTC) is labelled 17: east of UTC the even-day axis labels odd local days.
  const double localSep16 = sep15 + 16 * kHour;
  EXPECT_FALSE(dailyAxisLabel(localSep16, true, "en_US", "Asia/Shanghai").has_value());
  EXPECT_EQ(dailyAxisLabel(localSep16 + kDay, true, "en_US", "Asia/Shanghai"), "17");
  EXPECT_EQ(dailyAxisLabel(localSep16, false, "en_US", "Asia/Shanghai"), "16");
}

TEST(ForecastChartModel, temperatureLabelsTruncateSafely) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    const char* unit;
    const char* expected;
  };
  // Values are truncated toward zero: 17.5 gives 17, -2.5 gives -2, and -0.5 shows as 0 with no
  // sign. NaN reads as 0, and values beyond the 64-bit integer range clamp to its limits.
  const Case cases[] = {
      {17.5, "°", "17°"},
      {-2.5, "°", "-2°"},
      {-0.5, "°", "0°"},
      {2.5, "°", "2°"},
      {86, "°", "86°"},
      {std::nan(""), "°", "0°"},
      {inf, "°", "9223372036854775807°"},
      {-inf, "°", "-9223372036854775808°"},
      {1e300, "", "9223372036854775807"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(temperatureAxisLabel(c.value, c.unit), c.expected);
  }
}

TEST(ForecastChartModel, theAnnotationStandsMidIntervalAndItsBoxStaysInTheChart) {
  struct Case {
    const char* name;
    std::optional<double> startX;
    std::optional<double> endX;
    bool rightToLeft;
    AnnotationGeometry expected;
  };
  // A chart 358 wide whose plot starts at 10 and ends at 180 down.
  const Case cases[] = {
      {"middle", 100, 120, false, {120, 180, 45}},
      {"left edge", 0, 14, false, {17, 180, 0}},
      {"right edge", 320, 340, false, {340, 180, 208}},
      {"right to left", 100, 120, true, {238, 180, 163}},
      {"right to left, near the right", 0, 14, true, {341, 180, 208}},
      {"unplaced dates count as 0", std::nullopt, 40, false, {30, 180, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The expected values fit this rule: x is 10 plus the midpoint of startX and endX, or 358
    // minus that midpoint minus 10 when right to left. y is the plot's end, 180. The box's left
    // edge is x minus 75, held between 0 and 208. In the middle case, 10 + 110 gives 120 and a box
    // at 45; right to left, 358 - 110 - 10 gives 238 and a box at 163.
    EXPECT_EQ(annotationGeometry(c.startX, c.endX, 10, 180, 358, c.rightToLeft), c.expected);
  }
}

TEST(ForecastChartModel, annotationTextsInTheLocale) {
  // Hourly points show month, day and hour, while daily points show the date with its year in the
  // locale's own form.
  EXPECT_EQ(plainSpaces(annotationTimeText(k20220901T1500Z, false, "en_US")), "Sep 1, 11 PM");
  EXPECT_EQ(annotationTimeText(k20220901T1500Z, true, "en_US"), "Sep 1, 2022");
  EXPECT_EQ(annotationTimeText(k20220901T1500Z, true, "zh_CN"), "2022年9月1日");
  const Forecast hour{{}, 27.5, 0, 27.5, {}, 0};
  const Forecast day{{}, 27.5, 24, 31, {}, 0};
  // Values use the locale's decimal separator. A day shows its band from the third and fourth
  // slots.
  EXPECT_EQ(annotationValueText(hour, false, "°", "en_US"), "27.5 °");
  EXPECT_EQ(annotationValueText(hour, false, "°", "de_DE"), "27,5 °");
  EXPECT_EQ(annotationValueText(day, true, "°", "en_US"), "24 ~ 31 °");
}

}  // namespace
}  // namespace corvane::shared
