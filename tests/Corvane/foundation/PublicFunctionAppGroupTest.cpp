/*
 * Tests PublicFunction::saveAppGroupJSON against the app-group defaults that AppGroupTestFixture
 * provides. Saved city rows must keep their column types in JSON, an empty list must become "[]",
 * a value that cannot be rendered must remove the key, and an unavailable group must write no
 * file. The helper onDisk reads back the stored text, and suite counts synchronisations.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "Corvane/foundation/DatabaseUtility.h"
#include "Corvane/foundation/PublicFunction.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/Corvane/foundation/AppGroupTestFixture.h"

namespace corvane::app {
namespace {

using foundation::UserDefaults;

using PublicFunctionAppGroupTest = AppGroupTestFixture;

TEST_F(PublicFunctionAppGroupTest, savedPlacesKeepTheColumnTypes) {
  DatabaseUtility db;
  CityValues tokyo;
  tokyo.latitude = 35.689499;
  tokyo.longitude = 139.691711;
  tokyo.location_city = "Tokyo";
  tokyo.is_show_current = true;
  tokyo.uv_index = 3;
  tokyo.pollutant_co = 0.35;
  tokyo.temperature_current = 31;
  db.insertCity(tokyo);
  CityValues paris;
  paris.location_city = "Paris";
  // Paris sets only its name, and its row must still carry all 32 columns.
  db.insertCity(paris);

  const auto cities = db.readAllCities();
  ASSERT_TRUE(cities.ok());
  PublicFunction::saveAppGroupJSON("Key_LocationData", json::Value::array(*cities));

  const auto text = onDisk("Key_LocationData");
  ASSERT_TRUE(text);
  EXPECT_NE(text->find('\n'), std::string::npos);  // pretty-printed
  const json::Value places = json::parse(*text);
  ASSERT_EQ(places.size(), 2u);
  // Every column is written, including those left at their default value.
  EXPECT_EQ(places[0].size(), 32u);
  EXPECT_EQ(places[1].size(), 32u);
  EXPECT_EQ(places[1]["location_city"].asText(), "Paris");
  // The boolean column is saved as a JSON bool, not as 0 or 1.
  EXPECT_TRUE(places[0]["is_show_current"].isBool());
  EXPECT_TRUE(places[0]["is_show_current"].asBool());
  EXPECT_FALSE(places[1]["is_show_current"].asBool());
  // weatherId is never set here, yet it must still come out as an integer.
  EXPECT_TRUE(places[0]["weatherId"].isInteger());
  EXPECT_TRUE(places[0]["uv_index"].isInteger());
  EXPECT_EQ(places[0]["uv_index"].asInt64(), 3);
  EXPECT_EQ(places[0]["pollutant_co"].asDouble(), 0.35);
  EXPECT_EQ(places[0]["latitude"].asDouble(), 35.689499);
  EXPECT_TRUE(places[0]["temperature_current"].isNumber());
  EXPECT_TRUE(places[0]["location_city"].isString());
}

TEST_F(PublicFunctionAppGroupTest, noCitiesGiveAnEmptyArray) {
  PublicFunction::saveAppGroupJSON("Key_LocationData",
                                   json::Value::array(DatabaseUtility().allCities()));
  // An empty list is stored as compact "[]", unlike the multi-line output above.
  EXPECT_EQ(onDisk("Key_LocationData"), "[]");
}

TEST_F(PublicFunctionAppGroupTest, valueThatCannotBeRenderedRemovesTheKey) {
  PublicFunction::saveAppGroupJSON("Key_LocationData", json::Value::array({1, 2}));
  ASSERT_TRUE(onDisk("Key_LocationData"));
  const auto before = suite->synchronizeCount();

  // NaN has no JSON form, so the save removes the earlier value instead of leaving it, and still
  // synchronises once.
  PublicFunction::saveAppGroupJSON(
      "Key_LocationData", json::Value::array({json::Value::object({{"latitude", std::nan("")}})}));
  EXPECT_EQ(onDisk("Key_LocationData"), std::nullopt);
  EXPECT_EQ(suite->synchronizeCount(), before + 1);
}

TEST_F(PublicFunctionAppGroupTest, unavailableGroupWritesNothing) {
  // The path is taken while the group is still available.
  const auto file = suite->filePath();
  makeGroupUnavailable();
  PublicFunction::saveAppGroupJSON("Key_LocationData", json::Value::array());
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace corvane::app
