#include "Corvane/main/SavedPlaces.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/Corvane/foundation/AppGroupTestFixture.h"

namespace corvane::app {
namespace {

using SavedPlacesTest = AppGroupTestFixture;

CityValues city(std::string name) {
  CityValues v;
  v.latitude = 35.689499;
  v.longitude = 139.691711;
  v.location_city = std::move(name);
  v.temperature_uint = "metric";
  v.pollutant_co = 0.35;
  return v;
}

void rawStatement(const std::string& sql) {
  const auto file = DatabaseUtility::appGroupContainer().value() / DatabaseUtility::kFileName;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// The list kept one row at a time must be the text a whole read renders, whatever changed
// the table: this process through any instance, or another connection behind its back.
TEST_F(SavedPlacesTest, theKeptTextIsTheWholeTableAfterEveryKindOfChange) {
  SavedPlaces places;
  DatabaseUtility other;  // the city screens' own instance
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"nothing saved", [] {}},
      {"three added",
       [&] {
         for (const char* name : {"Tokyo", "Paris", "Lima"}) other.insertCity(city(name));
       }},
      {"one updated", [&] { other.updateCity(2, city("Oslo")); }},
      {"weather of one", [&] { places.db().updateCityWeather(3, "031-rain", "metric", 4, 1, 9); }},
      {"current moved", [&] { other.setCurrentCity(3); }},
      {"first deleted", [&] { other.deleteCity(1); }},
      {"last deleted and its id given again",
       [&] {
         other.deleteCity(3);
         other.insertCity(city("Quito"));
       }},
      {"another connection",
       [] {
         rawStatement("UPDATE \"Weather\" SET \"location_city\" = 'Rome' WHERE weatherId = 2");
       }},
      {"all deleted", [&] {
         other.deleteCity(2);
         other.deleteCity(3);
       }}};
  for (const auto& [name, change] : steps) {
    SCOPED_TRACE(name);
    change();
    const auto whole = places.read();
    ASSERT_TRUE(whole.ok());
    const auto text = places.text();
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, whole->renderPretty().value());
    places.writeToAppGroup();
    env.runUntilIdle();
    EXPECT_EQ(onDisk("Key_LocationData"), *text);
  }
}

// Writes are made on a worker, the first of a process from a whole read there: the callers
// hear of each once the list is on disk, later and in the order they asked, and a write asked
// for meanwhile (after another city was saved) follows with the rows the worker brought back
// and the change.
TEST_F(SavedPlacesTest, writesAreMadeOnAWorkerAndHeardOfInOrder) {
  DatabaseUtility db;
  for (const char* name : {"Tokyo", "Paris"}) db.insertCity(city(name));
  SavedPlaces places;
  std::vector<std::string> heard;
  auto note = [&](std::string what) {
    return [&heard, this, what] {
      heard.push_back(what + ": " + onDisk("Key_LocationData").value_or("nothing"));
    };
  };
  places.writeToAppGroup(note("first"));
  db.insertCity(city("Lima"));
  places.writeToAppGroup(note("second"));
  EXPECT_TRUE(heard.empty());
  env.runUntilIdle();
  const auto whole = places.read();
  ASSERT_TRUE(whole.ok());
  ASSERT_EQ(whole->size(), 3u);
  const std::string all = whole->renderPretty().value();
  ASSERT_EQ(heard.size(), 2u);
  // The worker's list has Lima or not, depending on when it read; the one after has it.
  EXPECT_EQ(heard[0].find("first: ["), 0u);
  EXPECT_EQ(heard[1], "second: " + all);
  EXPECT_EQ(places.text().value(), all);

  // From the kept rows: one more city, written after the call returns.
  db.insertCity(city("Oslo"));
  places.writeToAppGroup(note("third"));
  EXPECT_EQ(heard.size(), 2u);
  env.runUntilIdle();
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[2], "third: " + places.read()->renderPretty().value());
}

}  // namespace
}  // namespace corvane::app
