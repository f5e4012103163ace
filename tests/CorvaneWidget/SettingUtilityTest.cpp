/*
 * Tests SettingUtility, the widget's cache of display texts, kept in the standard user defaults
 * under one key per field. Loading reads every field as text. Saving leaves a stored key alone
 * when its field is empty or unset. A single stored value longer than kMaximumValueBytes empties
 * the whole cache and removes its keys. The screen tests show the cache ignored for place when the
 * app group holds none, while cached phrases and icons still pick pictures.
 */
#include <gtest/gtest.h>

#include "CorvaneWidget/SettingUtility.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Image.h"
#include "tests/CorvaneWidget/TodayFixture.h"

namespace corvane::today::test {
namespace {

class SettingUtilityTest : public TodayTest {};

// The twelve single fields come first. Then each of the six forecast days takes a date, a
// temperature and an icon, so dayForecastTemp4 sits at 12 + 3 × 3 + 1 = 22.
TEST_F(SettingUtilityTest, keysAreTheFieldNamesWithRowsInterleaved) {
  const auto& keys = SettingUtility::keys();
  EXPECT_EQ(keys[0], "latitude");
  EXPECT_EQ(keys[11], "wind");
  EXPECT_EQ(keys[12], "dayForecastDate1");
  EXPECT_EQ(keys[13], "dayForecastTemp1");
  EXPECT_EQ(keys[14], "dayForecastIcon1");
  EXPECT_EQ(keys[29], "dayForecastIcon6");
  SettingUtility cache;
  cache.dayForecastTemp[3] = "x";
  EXPECT_EQ(cache.field(22), "x");  // dayForecastTemp4
}

TEST_F(SettingUtilityTest, loadsEveryFieldAsTextAndSavingNeverClearsAKey) {
  auto defaults = foundation::UserDefaults::standard();
  // Values of other kinds are stored directly, so loading has to turn them into text, and here it
  // yields "".
  defaults->set("humidity", 73);  // not text
  defaults->set("rain", json::Value::object());
  defaults->set("airAQI", "AQI~42  PM2.5~17");
  defaults->set("wind", "NNE 21");

  SettingUtility cache;
  for (std::size_t i = 0; i < SettingUtility::kFieldCount; ++i) {
    SCOPED_TRACE(SettingUtility::keys()[i]);
    // Each of the kFieldCount fields holds a value after loading, even though most keys were never
    // stored.
    ASSERT_TRUE(cache.field(i).has_value());
  }
  EXPECT_EQ(cache.humidity, "");
  EXPECT_EQ(cache.rain, "");
  EXPECT_EQ(cache.wind, "NNE 21");

  // An empty text and an unset field both leave the stored value alone. So airAQI and wind keep
  // their texts, humidity stays the number 73, and currentWeatherDescription stays absent.
  cache.airAQI = "";
  cache.wind.reset();
  cache.temperatureNumber = "3";
  cache.saveSettings();
  EXPECT_EQ(defaults->string("airAQI"), "AQI~42  PM2.5~17");
  EXPECT_EQ(defaults->string("wind"), "NNE 21");
  EXPECT_EQ(defaults->string("temperatureNumber"), "3");
  EXPECT_EQ(defaults->object("humidity"), json::Value(73));
  EXPECT_FALSE(defaults->object("currentWeatherDescription"));
  // A fresh cache reads back what was just saved.
  EXPECT_EQ(SettingUtility().temperatureNumber, "3");
}

TEST_F(SettingUtilityTest, aValueTooLongToDrawDropsTheWholeCache) {
  auto defaults = foundation::UserDefaults::standard();
  const std::string longest(SettingUtility::kMaximumValueBytes, 'N');
  defaults->set("wind", longest);
  defaults->set("dayForecastIcon6", "Rain");
  EXPECT_EQ(SettingUtility().wind, longest);

  // A value of exactly kMaximumValueBytes is accepted, but one byte more in any field drops every
  // field. It also removes every key, including the unrelated dayForecastIcon6, and leaves one
  // console line.
  defaults->set("rain", longest + "N");
  const SettingUtility dropped;
  for (std::size_t i = 0; i < SettingUtility::kFieldCount; ++i) {
    SCOPED_TRACE(SettingUtility::keys()[i]);
    EXPECT_EQ(dropped.field(i), "");
    EXPECT_FALSE(defaults->object(SettingUtility::keys()[i]));
  }
  EXPECT_EQ(console.lines().size(), 1u);
}

TEST_F(SettingUtilityTest, anEmptyAppGroupShowsBlanksKeepsStoredPlaceAndSendsNothing) {
  auto defaults = foundation::UserDefaults::standard();
  defaults->set("latitude", "31.2");
  defaults->set("longitude", "121.5");
  defaults->set("location", "Shanghai");
  // With nothing in the app group, the screen shows a blank place and blank cached fields even
  // though the standard defaults hold a place. Those stored values are left as they are.
  auto screen = loadScreen();
  EXPECT_EQ(screen->labelCity.lock()->text(), "");
  EXPECT_EQ(screen->settingUtility().latitude, "");
  EXPECT_EQ(defaults->string("latitude"), "31.2");
  EXPECT_EQ(defaults->string("location"), "Shanghai");
  EXPECT_EQ(imageName(screen->imageCurrentCurrentWeatherIcon), "blank");
  EXPECT_EQ(imageName(screen->iconForecast4), "blank");
  EXPECT_EQ(imageName(screen->imageCurrentTemperatureUint), "031-celsius");
  // After the token answer, the fake network has still seen only the token request, so no weather
  // request follows without a place.
  answerToken();
  EXPECT_EQ(network->requestCount(), 1u);
}

TEST_F(SettingUtilityTest, cachedPhrasesAndUnitsPickTheirPictures) {
  auto defaults = foundation::UserDefaults::standard();
  defaults->set("dayForecastIcon3", "Partly Cloudy");
  defaults->set("currentWeatherIcon", "031-sun");
  const std::pair<const char*, const char*> units[] = {
      {"metric", "031-celsius"}, {"", "031-celsius"}, {"imperial", "031-fahrenheit"}};
  for (const auto& [unit, picture] : units) {
    SCOPED_TRACE(unit);
    // An empty unit falls back to Celsius. The cached day phrase goes through the same exact table
    // as a live phrase, while the stored current icon is a picture name shown as is.
    setAppPlace("31.2", "121.5", "Shanghai", unit);
    auto screen = loadScreen();
    EXPECT_EQ(imageName(screen->imageCurrentTemperatureUint), picture);
    EXPECT_EQ(imageName(screen->iconForecast3), "031-cloudy-2");
    EXPECT_EQ(imageName(screen->imageCurrentCurrentWeatherIcon), "031-sun");
  }
}

}  // namespace
}  // namespace corvane::today::test
