/*
 * Tests how a weather service document becomes chart points. readWeatherRecord takes the parsed
 * JSON, hourlyForecasts and dailyForecasts build points from one unit's sub-object, and
 * temperatureBounds spans both lists. Hourly points carry their temperature as the maximum, with a
 * 0 minimum and no phrase, while daily points carry a minimum and a maximum with their midpoint as
 * temp. Dates are read from each item's fcst_valid_local text with its own offset, whatever zone,
 * locale or calendar the device uses. The fixture clears both overrides after each test so they do
 * not reach the next one.
 */
#include "CorvaneShared/ForecastPoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/TimeZoneInfo.h"
#include "tests/support/TestValues.h"

namespace corvane::shared {
namespace {

using corvane::testing::k20220901T1500Z;
using corvane::testing::kHour;

json::Value sampleDocument() {
  std::ifstream in(std::string(CORVANE_SHARED_TEST_DATA) + "/forecast-sample.json");
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(text.str());
}

std::pair<double, double> tempRange(const std::vector<Forecast>& points) {
  // Compares by temp only. Both results are dereferenced, so the list must not be empty.
  auto [low, high] = std::minmax_element(
      points.begin(), points.end(), [](const auto& a, const auto& b) { return a.temp < b.temp; });
  return {low->temp, high->temp};
}

class ForecastPointsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    foundation::TimeZoneInfo::setCurrentForTesting(std::nullopt);
    foundation::DateFormatter::setCurrentLocaleForTesting(std::nullopt);
  }
};

TEST_F(ForecastPointsTest, theSampleInBothUnits) {
  struct Case {
    const char* unit;
    std::pair<double, double> hourly;
    double firstMin;
    double firstMax;
    TemperatureBounds bounds;
  };
  // The bounds span the hourly temps and every day's minimum and maximum, so they reach past the
  // hourly range and the first day's band.
  const Case cases[] = {
      {"metric", {24, 28}, 24, 31, {19, 31}},
      {"imperial", {76, 82}, 75, 87, {68, 87}},
  };
  const json::Value document = sampleDocument();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    const auto hourly = hourlyForecasts(readWeatherRecord(document), c.unit);
    const auto daily = dailyForecasts(readWeatherRecord(document), c.unit);
    ASSERT_EQ(hourly.size(), 24u);
    ASSERT_EQ(daily.size(), 11u);
    EXPECT_EQ(tempRange(hourly), c.hourly);
    for (const Forecast& hour : hourly) {
      EXPECT_EQ(hour.minTemp, 0);
      EXPECT_EQ(hour.maxTemp, hour.temp);
      EXPECT_EQ(hour.phrase, "");
    }
    // The daily list starts with the document's first item.
    EXPECT_EQ(daily[0].minTemp, c.firstMin);
    EXPECT_EQ(daily[0].maxTemp, c.firstMax);
    EXPECT_EQ(daily[0].temp, (c.firstMin + c.firstMax) / 2);
    EXPECT_EQ(temperatureBounds(hourly, daily), c.bounds);
  }
}

TEST_F(ForecastPointsTest, serviceDatesAreReadWhateverTheDevicesZoneLocaleAndCalendar) {
  const json::Value document = sampleDocument();
  struct Setting {
    const char* zone;
    const char* locale;
  };
  for (const Setting s : {Setting{"UTC", "en_US"}, Setting{"Asia/Tokyo", "ja_JP@calendar=japanese"},
                          Setting{"America/New_York", "th_TH@calendar=buddhist"}}) {
    SCOPED_TRACE(s.zone);
    foundation::TimeZoneInfo::setCurrentForTesting(s.zone);
    foundation::DateFormatter::setCurrentLocaleForTesting(s.locale);
    const auto hourly = hourlyForecasts(readWeatherRecord(document), "metric");
    const auto daily = dailyForecasts(readWeatherRecord(document), "metric");
    // "2022-09-01T23:00:00+0800" and "2022-09-01T07:00:00+0800".
    EXPECT_EQ(hourly.front().date, k20220901T1500Z);
    EXPECT_EQ(hourly.back().date, k20220901T1500Z + 23 * kHour);
    // 07:00+0800 is 23:00Z the day before, 16 hours ahead of 15:00Z.
    EXPECT_EQ(daily.front().date, k20220901T1500Z - 16 * kHour);
  }
}

TEST_F(ForecastPointsTest, itemsReadByTheDocumentRules) {
  const json::Value document = json::parse(R"({
    "fcsthourly24short": {"forecasts": [
      {"fcst_valid_local": "2024-06-05T15:00:00+08:00", "metric": {"temp": 21}},
      {"fcst_valid_local": "2024-06-05T15:00:00+0800", "metric": {"temp": "12.5"}},
      {"fcst_valid_local": "2024-06-05T07:00:00Z", "metric": {"temp": "abc"}},
      {"fcst_valid_local": "not a date", "metric": {"temp": 30}},
      {"metric": {"temp": 31}},
      {"fcst_valid_local": "2024-06-05T03:00:00+0800", "metric": {"temp": null}},
      {"fcst_valid_local": "2024-06-05T02:00:00+0800", "metric": {}}
    ]},
    "fcstdaily10short": {"forecasts": [
      {"fcst_valid_local": "2024-06-05T07:00:00+0800", "metric": {"min_temp": 10, "max_temp": 20}},
      {"fcst_valid_local": "2024-06-04T07:00:00+0800", "metric": {"min_temp": 21, "max_temp": null}}
    ]}
  })");
  const auto hourly = hourlyForecasts(readWeatherRecord(document), "metric");
  // Items without a service date are left out; the others keep the document's order, also
  // where it is not the order of time.
  ASSERT_EQ(hourly.size(), 5u);
  const double t0700Z = 1717570800.0;
  // 15:00+08:00, 15:00+0800 and 07:00Z are all 07:00Z. 03:00+0800 is 19:00Z the day before, 12
  // hours earlier, and 02:00+0800 is 13 hours earlier. The text "12.5" is read as a number, while
  // "abc", null or a missing temp read as 0.
  const std::vector<std::pair<double, double>> expected = {{t0700Z, 21},
                                                           {t0700Z, 12.5},
                                                           {t0700Z, 0},
                                                           {t0700Z - 12 * kHour, 0},
                                                           {t0700Z - 13 * kHour, 0}};
  for (std::size_t i = 0; i < hourly.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(hourly[i].date, expected[i].first);
    EXPECT_EQ(hourly[i].temp, expected[i].second);
  }
  const auto daily = dailyForecasts(readWeatherRecord(document), "metric");
  ASSERT_EQ(daily.size(), 2u);
  // The midpoint of 10 and 20.
  EXPECT_EQ(daily[0].temp, 15);
  // A null "max_temp" reads as 0: the day's band reaches down to 0 and its mid-point halves.
  EXPECT_EQ(daily[1].maxTemp, 0);
  EXPECT_EQ(daily[1].temp, 10.5);
  // A unit that names no sub-object reads every temperature as 0.
  for (const Forecast& p : hourlyForecasts(readWeatherRecord(document), "")) EXPECT_EQ(p.temp, 0);
  // Every point made has its own id.
  EXPECT_NE(hourly[0].id, hourly[1].id);
  // A second read of the same document makes new ids, so an id does not follow an item across
  // reads.
  EXPECT_NE(hourlyForecasts(readWeatherRecord(document), "metric")[0].id, hourly[0].id);
}

TEST_F(ForecastPointsTest, boundsOverBothListsAndTheirDefaults) {
  const json::Value none;
  // A document with nothing in it gives no points.
  EXPECT_TRUE(hourlyForecasts(readWeatherRecord(none), "metric").empty());
  // A "forecasts" value that is not an array gives no points either.
  EXPECT_TRUE(
      dailyForecasts(readWeatherRecord(json::parse(R"({"fcstdaily10short": {"forecasts": 3}})")),
                     "metric")
          .empty());
  // With no points at all, the bounds fall back to 0 to 100.
  EXPECT_EQ(temperatureBounds({}, {}), (TemperatureBounds{0, 100}));
  auto hour = [](double t) { return Forecast{{}, t, 0, t, {}, 0}; };
  auto day = [](double low, double high) {
    return Forecast{{}, (low + high) / 2, low, high, {}, 0};
  };
  EXPECT_EQ(temperatureBounds({hour(12), hour(-3), hour(8)}, {}), (TemperatureBounds{-3, 12}));
  // The low is the least of the hourly temps and daily minima, and the high is the greatest of the
  // hourly temps and daily maxima. Here that is 5 from the first day and 25 from the second.
  EXPECT_EQ(temperatureBounds({hour(10), hour(20)}, {day(5, 18), day(12, 25)}),
            (TemperatureBounds{5, 25}));
  // Days whose minimum lies above every maximum give a low above the high; the chart turns it
  // round (temperatureDomain).
  EXPECT_EQ(temperatureBounds({}, {day(30, 10)}), (TemperatureBounds{30, 10}));
}

}  // namespace
}  // namespace corvane::shared
