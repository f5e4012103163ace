/*
 * Checks that an AppGroupUtility snapshot writes its fields to the shared app-group suite and
 * reads them back, each under its own key. The fixture holds the suite open, and onDisk reads
 * through a fresh UserDefaults on the suite's file, as another process would. save writes only
 * fields that are neither absent nor empty, and it synchronises once per call. Loading turns
 * absent or non-text values into empty text. When suites cannot open, saving and storeValue write
 * nothing and every loaded field is empty.
 */
#include "Corvane/foundation/AppGroupUtility.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/UserDefaults.h"
#include "tests/Corvane/foundation/AppGroupTestFixture.h"

namespace corvane::app {
namespace {

using foundation::UserDefaults;

using AppGroupUtilityTest = AppGroupTestFixture;

AppGroupUtility filledSnapshot() {
  return AppGroupUtility("35.689499", "139.691711", "Tokyo", "31", "metric", "Sunny", "031-sun",
                         "40 %", "20 %", "24~31", "", "NNE 21", "33");
}

TEST_F(AppGroupUtilityTest, fieldsRoundTripUnderTheirOwnKeys) {
  AppGroupUtility written = filledSnapshot();
  // Each field gets a value naming its own key, so two fields swapped between keys show up as a
  // mismatch.
  for (int i = 0; i < AppGroupUtility::kFieldCount; ++i)
    written.field(i) = "value of " + std::string(AppGroupUtility::key(i));
  written.save();

  const AppGroupUtility loaded;
  EXPECT_EQ(*loaded.latitude, "value of latitude");
  EXPECT_EQ(*loaded.currentWeatherDescription, "value of currentWeatherDescription");
  EXPECT_EQ(*loaded.feellike, "value of feellike");
  for (int i = 0; i < AppGroupUtility::kFieldCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(loaded.field(i), written.field(i));
    EXPECT_EQ(onDisk(AppGroupUtility::key(i)), written.field(i));
  }
}

TEST_F(AppGroupUtilityTest, saveSkipsEmptyAndAbsentFieldsAndSynchronisesOnce) {
  suite->set("location", std::string("Old place"));
  suite->set("latitude", std::string("1.0"));
  suite->synchronize();
  // Taken after the setup's own synchronise, so the differences below count only the saves.
  const auto before = suite->synchronizeCount();

  AppGroupUtility snapshot = filledSnapshot();  // airAQI is ""
  snapshot.location = std::nullopt;
  snapshot.save();

  EXPECT_EQ(suite->synchronizeCount() - before, 1u);
  EXPECT_EQ(onDisk("airAQI"), std::nullopt);
  // An absent field leaves the value already stored under its key as it was.
  EXPECT_EQ(onDisk("location"), "Old place");
  EXPECT_EQ(onDisk("latitude"), "35.689499");
  EXPECT_EQ(onDisk("feellike"), "33");

  snapshot = filledSnapshot();
  // Empty text also leaves the stored location untouched, while the now non-empty airAQI is
  // written.
  snapshot.location = "";
  snapshot.airAQI = "12";
  snapshot.save();
  EXPECT_EQ(suite->synchronizeCount() - before, 2u);
  EXPECT_EQ(onDisk("location"), "Old place");
  EXPECT_EQ(onDisk("airAQI"), "12");
}

TEST_F(AppGroupUtilityTest, loadingGivesTextForEveryField) {
  suite->set("location", std::string("Tokyo"));
  suite->set("humidity", 40);  // not text
  suite->set("rain", true);
  suite->synchronize();
  const AppGroupUtility loaded;
  EXPECT_EQ(loaded.location, "Tokyo");
  // Values stored as a number or a boolean load as empty text rather than being converted.
  EXPECT_EQ(loaded.humidity, "");
  EXPECT_EQ(loaded.rain, "");
  EXPECT_EQ(loaded.latitude, "");  // absent
}

TEST_F(AppGroupUtilityTest, unavailableGroupLoadsEmptyAndStoresNothing) {
  makeGroupUnavailable();
  filledSnapshot().save();
  AppGroupUtility::storeValue(2, "Paris");
  const AppGroupUtility loaded;
  for (int i = 0; i < AppGroupUtility::kFieldCount; ++i) EXPECT_EQ(loaded.field(i), "") << i;

  // With suites available again, the earlier save and storeValue are shown to have left nothing on
  // file.
  UserDefaults::setSuitesUnavailableForTesting(false);
  EXPECT_EQ(shared::AppGroupReader::string("location"), std::nullopt);
}

}  // namespace
}  // namespace corvane::app
