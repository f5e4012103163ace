/*
 * Checks how weather and air-quality documents become the screen's texts. Weather documents go
 * through shared::readWeatherRecord and then presentWeather, so each check covers both reading and
 * formatting. The standalone helpers for Beaufort force, seasonal image, hourly time, stored
 * values and unit settings are tested directly, and so are the two air-quality readers. The
 * fixture keeps a TestEnvironment for each test and clears any preferred-localization override
 * afterwards; the air-quality tests use plain TEST.
 */
#include "Corvane/main/WeatherPresentation.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Corvane/main/AirQualityPresentation.h"
#include "WeatherDocuments.h"
#include "platform/foundation/Bundle.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::app {
namespace {

using json::Value;

// Names each Beaufort force "force0", "force1" and so on, so a wind text such as "force2" shows
// which band was chosen; the pressure caption becomes the "Pressure" prefix of the pressure text.
PresentationTexts texts() {
  PresentationTexts t;
  for (std::size_t i = 0; i < t.beaufortNames.size(); ++i)
    t.beaufortNames[i] = "force" + std::to_string(i);
  t.pressureCaption = "Pressure";
  return t;
}

// What the screen shows of a document, read as the refresh reads it.
WeatherPresentation presentDocument(const Value& document, UnitSystem unit,
                                    std::string_view languageCode, const PresentationTexts& t) {
  return presentWeather(shared::readWeatherRecord(document), unit, languageCode, t);
}

class WeatherPresentationTest : public ::testing::Test {
 protected:
  // Resets the localization override so a language set during one test cannot change the texts of
  // the next.
  void TearDown() override { foundation::Bundle::setPreferredLocalizationForTesting(std::nullopt); }
  testing::TestEnvironment env_;
};

// Half values round up: temp 23.5 gives "24", range 18.4 to 27.5 gives "18 ~ 28", rh 64.5 gives
// "65 %". The first daily row shows Tuesday, the day after the document's Monday.
TEST_F(WeatherPresentationTest, showsTheMetricExample) {
  auto shown = presentDocument(test::weatherDocument(), UnitSystem::metric, "en", texts());
  EXPECT_EQ(shown.temperature, "24");
  EXPECT_EQ(shown.temperatureRange, "18 ~ 28");
  EXPECT_EQ(shown.feelslike, "26");
  EXPECT_EQ(shown.seasonalImage, "duck");
  EXPECT_EQ(shown.humidity, "65 %");
  EXPECT_EQ(shown.wind, "NNE 12");
  EXPECT_EQ(shown.rain, "20 % + 0.0");
  EXPECT_EQ(shown.uvNumber, "7");
  EXPECT_EQ(shown.pressure, "Pressure :  2");
  EXPECT_EQ(shown.iconName, "031-rainbow");
  EXPECT_EQ(shown.daily[0].weekday, "Tue");
  EXPECT_EQ(shown.daily[0].temperatures, "11~22");
  EXPECT_EQ(shown.daily[0].phrase, "Rain");
  EXPECT_EQ(shown.hourly[0].temperature, "20");
  EXPECT_EQ(shown.hourly[23].temperature, "32");  // 31.5 rounds away from zero
}

TEST_F(WeatherPresentationTest, readsTheImperialObjectAndItsWindInBeaufortWordsForChinese) {
  auto shown = presentDocument(test::weatherDocument(), UnitSystem::imperial, "zhcn", texts());
  EXPECT_EQ(shown.temperature, "74");
  // Imperial speeds are turned into km/h before banding: 7 mph is 11.27 km/h, which falls in band
  // 2 (6 up to but not including 12).
  EXPECT_EQ(shown.wind, "force2");  // 7 mph = 11.27 km/h
  EXPECT_EQ(shown.rain, "20 % + 0.02");
  EXPECT_EQ(shown.daily[0].temperatures, "51~71");
}

// Each band starts at its lower bound: 0.99 is force 0 and 1 is force 1; 118 and above is force
// 12. Negative and NaN speeds fall to force 0. Imperial 3 mph (4.8 km/h) is force 1 and 0.5 mph
// (0.8 km/h) is force 0.
TEST_F(WeatherPresentationTest, beaufortBandsIncludeTheirLowerBound) {
  struct Case {
    UnitSystem unit;
    double speed;
    int force;
  } cases[] = {{UnitSystem::metric, 0.99, 0},        {UnitSystem::metric, 1, 1},
               {UnitSystem::metric, 5.99, 1},        {UnitSystem::metric, 6, 2},
               {UnitSystem::metric, 117.99, 11},     {UnitSystem::metric, 118, 12},
               {UnitSystem::metric, -3, 0},          {UnitSystem::imperial, 7, 2},
               {UnitSystem::imperial, 3, 1},         {UnitSystem::imperial, 0.5, 0},
               {UnitSystem::metric, std::nan(""), 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    EXPECT_EQ(beaufortForce(c.unit, c.speed), c.force);
  }
}

// Metric feels-like at or below 0 gives xmas1, above 0 up to 25 gives xmas10, above 25 and below
// 35 gives duck, and 35 or more gives tree. Imperial values line up after conversion: 77 F is 25 C
// and 95 F is 35 C.
TEST_F(WeatherPresentationTest, seasonalImageBandsAndFeelsLikeText) {
  struct Case {
    UnitSystem unit;
    double feelsLike;
    const char* image;
  } cases[] = {{UnitSystem::metric, 25, "xmas10"},  {UnitSystem::metric, 25.01, "duck"},
               {UnitSystem::metric, 34.99, "duck"}, {UnitSystem::metric, 35, "tree"},
               {UnitSystem::metric, 0, "xmas1"},    {UnitSystem::metric, 0.01, "xmas10"},
               {UnitSystem::metric, -0.3, "xmas1"}, {UnitSystem::imperial, 77, "xmas10"},
               {UnitSystem::imperial, 95, "tree"},  {UnitSystem::imperial, 32, "xmas1"},
               {UnitSystem::imperial, 80, "duck"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.feelsLike);
    EXPECT_EQ(seasonalImageName(c.unit, c.feelsLike), c.image);
  }
  Value document = test::weatherDocument();
  document.set(
      "conditionsshort",
      Value::object(
          {{"observation",
            Value::object({{"metric", Value::object({{"feels_like", -0.3}, {"temp", -2.5}})}})}}));
  auto shown = presentDocument(document, UnitSystem::metric, "en", texts());
  // Rounding happens after the sign is kept, so -0.3 shows as "-0" while -2.5 rounds away from
  // zero to "-3".
  EXPECT_EQ(shown.feelslike, "-0");
  EXPECT_EQ(shown.temperature, "-3");
  EXPECT_EQ(shown.seasonalImage, "xmas1");
}

// An empty object still fills every text. Numbers show as 0, the wind has an empty direction
// before its speed, and the icon falls back to "blank".
TEST_F(WeatherPresentationTest, missingFieldsShowTheirEmptyForms) {
  auto shown = presentDocument(Value::object(), UnitSystem::metric, "en", texts());
  EXPECT_EQ(shown.humidity, "0 %");
  EXPECT_EQ(shown.wind, " 0");
  EXPECT_EQ(shown.rain, "0 % + 0.0");
  EXPECT_EQ(shown.temperatureRange, "0 ~ 0");
  EXPECT_EQ(shown.iconName, "blank");
  EXPECT_EQ(shown.daily[9].temperatures, "0~0");
  EXPECT_EQ(shown.daily[9].weekday, "");

  // A daily product of items 0 to 9 leaves the tenth row empty, the ninth filled.
  auto short10 = presentDocument(test::weatherDocument(1'700'000'000.0, 10), UnitSystem::metric,
                                 "en", texts());
  // Daily row i shows item i + 1, so with ten items (0 to 9) only rows 0 to 8 are filled.
  EXPECT_EQ(short10.daily[8].temperatures, "19~30");
  EXPECT_EQ(short10.daily[9].temperatures, "0~0");
  EXPECT_EQ(short10.daily[9].weekday, "");
}

// The strings "nan", "inf" and "1e999" read as 0. Finite values beyond the 64-bit range saturate:
// uv 1e30 becomes the largest int64, and pop -1e300 becomes the smallest, whose text starts "-92".
// A huge fcst_valid still gives some time text.
TEST_F(WeatherPresentationTest, nonFiniteAndHugeNumbersNeverReachTheTexts) {
  auto document = json::parse(
      R"({"conditionsshort":{"observation":{"uv_index":1e30,"rh":"nan","pressure_tend":"inf",)"
      R"("metric":{"temp":"inf","max_temp":"-inf","feels_like":"1e999"}}},)"
      R"("fcsthourly24short":{"forecasts":[{"fcst_valid":1e300,"pop":-1e300}]}})");
  auto shown = presentDocument(document, UnitSystem::metric, "en", texts());
  EXPECT_EQ(shown.temperature, "0");
  EXPECT_EQ(shown.humidity, "0 %");
  EXPECT_EQ(shown.pressure, "Pressure :  0");
  EXPECT_EQ(shown.feelslike, "0");
  EXPECT_EQ(shown.uvNumber, std::to_string(std::numeric_limits<std::int64_t>::max()));
  EXPECT_EQ(shown.rain.substr(0, 3), "-92");  // saturated, not undefined
  EXPECT_EQ(shown.temperatureMax, 0.0);
  EXPECT_FALSE(shown.hourly[0].time.empty());
}

// English uses a 12-hour clock with AM/PM, while zhcn and tr use 24-hour time, all in the device's
// zone.
TEST_F(WeatherPresentationTest, hourlyTimeFollowsTheLanguageInTheDevicesZone) {
  // 2023-11-14 07:15 UTC is 15:15 in the tests' zone (Asia/Shanghai).
  EXPECT_EQ(hourlyTimeText(1699946100, "en"), "03:15 PM");
  EXPECT_EQ(hourlyTimeText(1699946100, "zhcn"), "15:15");
  EXPECT_EQ(hourlyTimeText(1699946100, "tr"), "15:15");
}

TEST_F(WeatherPresentationTest, storedValuesComeFromTheRequestAndTheTitle) {
  auto shown = presentDocument(test::weatherDocument(), UnitSystem::metric, "en", texts());
  RefreshPlace place{31.2, 121.5, "Shanghai", "China"};

  // The snapshot takes its coordinates and name from the place, not the document. airAQI stays
  // empty because no air-quality reading was presented.
  AppGroupUtility snapshot = snapshotFor(shown, place);
  EXPECT_EQ(snapshot.latitude, "31.2");
  EXPECT_EQ(snapshot.longitude, "121.5");
  EXPECT_EQ(snapshot.location, "Shanghai");
  EXPECT_EQ(snapshot.temperatureUint, "metric");
  EXPECT_EQ(snapshot.currentWeatherIcon, "031-rainbow");
  EXPECT_EQ(snapshot.airAQI, "");

  // Only the device row sets the current-location flags and the "city,country" detail; a chosen
  // row clears them even when showDetail is true.
  CityValues device = cityValuesFor(shown, place, /*deviceRow=*/true, /*showDetail=*/true);
  EXPECT_EQ(device.location_detail, "Shanghai,China");
  EXPECT_TRUE(device.is_current_location);
  EXPECT_TRUE(device.is_show_location_detail);
  EXPECT_TRUE(device.is_show_current);
  EXPECT_DOUBLE_EQ(device.temperature_current, 23.5);
  EXPECT_DOUBLE_EQ(device.temperature_max, 27.5);
  CityValues chosen = cityValuesFor(shown, place, /*deviceRow=*/false, /*showDetail=*/true);
  EXPECT_FALSE(chosen.is_current_location);
  EXPECT_FALSE(chosen.is_show_location_detail);

  // The live-activity state rounds the current temperature but keeps one decimal for the max and
  // min.
  auto state = contentStateFor(shown, place);
  EXPECT_EQ(state.city, "Shanghai");
  EXPECT_EQ(state.temperature, "24");
  EXPECT_EQ(state.tempMax, "27.5");
  EXPECT_EQ(state.tempMin, "18.4");
  EXPECT_EQ(state.uv, "0");
  EXPECT_EQ(state.aqi, "");
  EXPECT_EQ(state.iconSFSymbols, "");
  EXPECT_EQ(state.rainPop, "");
}

// Only "temperature_f" reads as imperial. An unset or unknown value reads as metric and toggles to
// "temperature_f". An empty snapshot unit picks the Celsius icon.
TEST_F(WeatherPresentationTest, unitSettingAndItsSwitch) {
  struct Case {
    std::optional<std::string> stored;
    const char* toggled;
    UnitSystem unit;
  } cases[] = {{std::nullopt, "temperature_f", UnitSystem::metric},
               {"temperature_c", "temperature_f", UnitSystem::metric},
               {"temperature_f", "temperature_c", UnitSystem::imperial},
               {"garbage", "temperature_f", UnitSystem::metric}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(unset)"));
    EXPECT_EQ(toggledTemperatureSetting(c.stored), c.toggled);
    EXPECT_EQ(unitSystemForSetting(c.stored), c.unit);
  }
  EXPECT_EQ(unitIconNameForSnapshot(""), "031-celsius");
  EXPECT_EQ(unitIconNameForSnapshot("imperial"), "031-fahrenheit");
}

// Pollutant text puts PM 2.5 and PM 10 before a carriage return and the other four after it, with
// CO at one decimal. Pollutants missing from a short list show 0 and 0.0.
TEST(AirQualityPresentation, firstSourceTextAndOutcomes) {
  auto reading = readFirstAirQuality(test::firstAirQualityDocument(57));
  EXPECT_EQ(airQualityTitle(reading.index), "AQI 57");
  EXPECT_EQ(pollutantText(reading),
            "PM 2.5 :  12    PM 10 :  30\rNO2 :  8    SO2 :  2    O3 :  41    CO :  0.4");
  EXPECT_EQ(firstSourceOutcome(reading), FirstSourceOutcome::show);

  auto three = readFirstAirQuality(test::firstAirQualityDocument(57, "x", 3));
  EXPECT_EQ(pollutantText(three),
            "PM 2.5 :  12    PM 10 :  30\rNO2 :  8    SO2 :  0    O3 :  0    CO :  0.0");

  struct Case {
    const char* source;
    long long index;
    FirstSourceOutcome outcome;
  } cases[] = {{"mock", 57, FirstSourceOutcome::askSecondSource},
               {"Mock", 57, FirstSourceOutcome::show},
               {"mock", 0, FirstSourceOutcome::askSecondSource},
               {"service", 0, FirstSourceOutcome::askSecondAndStop}};
  // Source "mock" is matched case-sensitively and always asks the second source. Any other source
  // with index 0 asks the second source and stops; garbage input reads as that case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(
        firstSourceOutcome(readFirstAirQuality(test::firstAirQualityDocument(c.index, c.source))),
        c.outcome);
  }
  // Text that is not JSON reads as an empty source with index 0.
  EXPECT_EQ(firstSourceOutcome(readFirstAirQuality(json::parse("garbage"))),
            FirstSourceOutcome::askSecondAndStop);
}

TEST(AirQualityPresentation, secondSourceLoweringAndText) {
  // The cases show the draw is subtracted only when the result stays above zero; otherwise the
  // index is kept, as with 3 - 3 = 0 and with negative indices. The largest int64 lowers normally.
  for (int draw = 1; draw <= 5; ++draw) EXPECT_EQ(loweredSecondSourceIndex(100, draw), 100 - draw);
  EXPECT_EQ(loweredSecondSourceIndex(3, 1), 2);
  EXPECT_EQ(loweredSecondSourceIndex(3, 3), 3);
  EXPECT_EQ(loweredSecondSourceIndex(3, 5), 3);
  EXPECT_EQ(loweredSecondSourceIndex(0, 1), 0);
  // Hostile indices at the ends of the range stay as they are or lower without wrapping.
  constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
  constexpr auto highest = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(loweredSecondSourceIndex(lowest, 5), lowest);
  EXPECT_EQ(loweredSecondSourceIndex(-1, 5), -1);
  EXPECT_EQ(loweredSecondSourceIndex(highest, 5), highest - 5);

  auto reading = readSecondAirQuality(test::secondAirQualityDocument(100));
  EXPECT_EQ(pollutantText(reading),
            "PM 2.5 :  20    PM 10 :  35\rNO2 :  9    SO2 :  3    O3 :  44    CO :  2.0");
  auto empty = readSecondAirQuality(json::parse("garbage"));
  EXPECT_EQ(airQualityTitle(empty.index), "AQI 0");
  EXPECT_EQ(empty.co, 0.0);
}

// The x is the first argument plus the second times the fourth over the third, less half the
// fifth. For example, 10 + 240 * 7 / 12 - 10 / 2 gives 10 + 140 - 5, and an index past the scale's
// end still moves on (240 * 15 / 12 = 300).
TEST(AirQualityPresentation, indicatorMovesAlongTheScale) {
  EXPECT_DOUBLE_EQ(scaleIndicatorX(10, 600, 600, 57, 20), 10 + 57 - 10);
  EXPECT_DOUBLE_EQ(scaleIndicatorX(10, 240, 12, 7, 10), 10 + 140 - 5);
  EXPECT_DOUBLE_EQ(scaleIndicatorX(0, 240, 12, 15, 0), 300);  // beyond the scale
}

}  // namespace
}  // namespace corvane::app
