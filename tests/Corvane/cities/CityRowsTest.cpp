#include "Corvane/cities/CityRows.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "tests/Corvane/foundation/AppGroupTestFixture.h"

namespace corvane::app {
namespace {

CityValues city(int number) {
  CityValues values;
  values.location_city = "City " + std::to_string(number);
  values.temperature_uint = "metric";
  return values;
}

class CityRowsTest : public AppGroupTestFixture {
 protected:
  // Rows over three pages: ids 1 to 70, "City 1" to "City 70".
  void saveSeventy() {
    for (int i = 1; i <= 70; ++i) db.insertCity(city(i));
    rows.reload();
  }
  std::string name(int index) { return rows.at(index)["location_city"].asText(); }

  DatabaseUtility db;
  CityRows rows;
};

TEST_F(CityRowsTest, rowsAreReadByPageAtTheirPositions) {
  saveSeventy();
  EXPECT_EQ(rows.count(), 70);
  for (const int index : {0, 31, 32, 69, 33}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(name(index), "City " + std::to_string(index + 1));
  }
  EXPECT_EQ(rows.at(70), json::Value::object());
  EXPECT_EQ(rows.at(-1), json::Value::object());
  // Only read rows are known by id.
  EXPECT_EQ(rows.indexOf(33), 32);
  rows.reload();
  EXPECT_EQ(rows.indexOf(33), std::nullopt);

  // Removing a row on the second page: the rows after it move up, the ones before stay.
  (void)name(40);
  db.deleteCity(41);
  rows.remove(40);
  EXPECT_EQ(rows.count(), 69);
  EXPECT_EQ(name(39), "City 40");
  EXPECT_EQ(name(40), "City 42");
  EXPECT_EQ(name(68), "City 70");
  // The list's own removal is no reason to read the rows anew.
  EXPECT_FALSE(rows.changes().reloaded);

  // The last row removed, its id is given to the next city, which joins the end.
  (void)name(68);
  db.deleteCity(70);
  rows.remove(68);
  ASSERT_EQ(db.insertCity(city(71)), 70);
  const auto changes = rows.changes();
  EXPECT_FALSE(changes.reloaded);
  EXPECT_EQ(changes.added, 1);
  EXPECT_EQ(rows.count(), 69);
  EXPECT_EQ(name(68), "City 71");
}

TEST_F(CityRowsTest, changesTellAddedAndChangedRowsOrReadAnew) {
  saveSeventy();
  (void)name(65);  // the last page read

  db.insertCity(city(71));
  db.insertCity(city(72));
  db.updateCityWeather(66, "031-sun", "metric", 7, 1, 9);
  db.updateCityWeather(5, "031-sun", "metric", 7, 1, 9);  // a row never read: nothing to show
  auto changes = rows.changes();
  EXPECT_FALSE(changes.reloaded);
  EXPECT_EQ(changes.added, 2);
  EXPECT_EQ(changes.changedAt, std::vector<int>{65});
  EXPECT_EQ(rows.count(), 72);
  EXPECT_EQ(name(70), "City 71");
  EXPECT_EQ(name(71), "City 72");
  EXPECT_DOUBLE_EQ(rows.at(65)["temperature_current"].asDouble(), 7);
  EXPECT_DOUBLE_EQ(rows.at(4)["temperature_current"].asDouble(), 7);

  // Nothing since.
  changes = rows.changes();
  EXPECT_FALSE(changes.reloaded);
  EXPECT_EQ(changes.added, 0);
  EXPECT_TRUE(changes.changedAt.empty());

  // A row deleted by someone else, or a change the log cannot tell (another connection):
  // positions may have moved, so everything is read anew.
  db.deleteCity(10);
  changes = rows.changes();
  EXPECT_TRUE(changes.reloaded);
  EXPECT_EQ(rows.count(), 71);
  EXPECT_EQ(name(9), "City 11");

  const auto file = DatabaseUtility::appGroupContainer().value() / DatabaseUtility::kFileName;
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  EXPECT_EQ(
      sqlite3_exec(other, "DELETE FROM \"Weather\" WHERE weatherId = 1", nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(other);
  EXPECT_TRUE(rows.changes().reloaded);
  EXPECT_EQ(rows.count(), 70);
  EXPECT_EQ(name(0), "City 2");
}

}  // namespace
}  // namespace corvane::app
