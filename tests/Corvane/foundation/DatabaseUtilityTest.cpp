/*
 * Tests DatabaseUtility, a store of saved cities in one SQLite table named Weather, kept in
 * db.sqlite3 inside an app-group container that a lookup function names. The fixture makes a fresh
 * container, and open() builds a new instance on it at each call, so several instances can share
 * one file. closeOpenFiles drops held connections, so the next open reads the file as a new
 * process would. rawQuery and rawExec work on the file with SQLite directly, to inspect the schema
 * or to change and damage rows behind the class. The tests cover column types, id reuse, the
 * change log and surviving a killed writer. They also cover damaged, locked, hostile or
 * unreachable files, and file permissions.
 */
#include "Corvane/foundation/DatabaseUtility.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>

#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::app {
namespace {

namespace fs = std::filesystem;

// Only the fields set here differ from CityValues' defaults. The name varies per call, and the
// latitude parameter lets a test pass a non-finite value.
CityValues city(std::string name, double latitude = 35.689499, double longitude = 139.691711) {
  CityValues v;
  v.latitude = latitude;
  v.longitude = longitude;
  v.location_city = std::move(name);
  v.location_country = "JP";
  v.temperature_uint = "metric";
  v.weather_icon = "031-sun";
  return v;
}

// Runs one statement on the file directly, behind the class's back.
std::string rawQuery(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // Without SQLITE_OPEN_CREATE the open fails on a missing file instead of making one, so a query
  // never creates the database it inspects.
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  std::string out;
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    if (const unsigned char* text = sqlite3_column_text(statement, 0))
      out += reinterpret_cast<const char*>(text);
    out += "\n";
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return out;
}

// Runs statements on the file directly (made when missing), behind the class's back.
void rawExec(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  // sqlite3_open creates the file when missing, unlike rawQuery. A failed ASSERT here returns from
  // this helper only, not from the test.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

class DatabaseUtilityTest : public ::testing::Test {
 protected:
  DatabaseUtility open() {
    // The lookup always names the same directory, so every instance from open() works on the same
    // file.
    return DatabaseUtility([dir = container] { return std::optional<fs::path>(dir); });
  }
  fs::path file() const { return container / "db.sqlite3"; }

  testing::TestEnvironment env;
  fs::path container = env.deviceDir() / "AppGroup" / "group.test";
  // Declared after container, so the directory exists before any test body runs and the lookup
  // never names a missing folder.
  bool made = fs::create_directories(container);
};

TEST_F(DatabaseUtilityTest, emptyTableGivesNeutralReads) {
  DatabaseUtility db = open();
  // A new, empty table gives zero, empty lists and an empty object. readAllCities and
  // deviceLocationRowId still report success, holding an empty list and no row.
  EXPECT_EQ(db.cityCount(), 0);
  EXPECT_EQ(db.currentCityId(), 0);
  EXPECT_TRUE(db.allCities().empty());
  auto all = db.readAllCities();
  ASSERT_TRUE(all.ok());
  EXPECT_TRUE(all->empty());
  auto device = db.deviceLocationRowId();
  ASSERT_TRUE(device.ok());
  EXPECT_EQ(*device, std::nullopt);
  EXPECT_EQ(db.cityRow(1), json::Value::object());
}

TEST_F(DatabaseUtilityTest, createsTheTableInTheFileFormat) {
  // Constructing an instance creates the table, even though the instance is dropped at once.
  open();
  const std::string expected =
      "CREATE TABLE \"Weather\" (\"weatherId\" INTEGER PRIMARY KEY NOT NULL, \"latitude\" REAL "
      "NOT NULL, \"longitude\" REAL NOT NULL, \"location_city\" TEXT NOT NULL, "
      "\"location_country\" TEXT NOT NULL, \"location_detail\" TEXT NOT NULL, "
      "\"is_current_location\" INTEGER NOT NULL, \"is_show_location_detail\" INTEGER NOT NULL, "
      "\"is_bluetooth_device\" INTEGER NOT NULL, \"is_show_widget\" INTEGER NOT NULL, "
      "\"is_show_watch\" INTEGER NOT NULL, \"is_show_current\" INTEGER NOT NULL, "
      "\"temperature_current\" REAL NOT NULL, \"temperature_max\" REAL NOT NULL, "
      "\"temperature_min\" REAL NOT NULL, \"temperature_uint\" TEXT NOT NULL, "
      "\"weather_description\" TEXT NOT NULL, \"weather_icon\" TEXT NOT NULL, \"humidity\" REAL "
      "NOT NULL, \"rain_chance\" REAL NOT NULL, \"wind\" TEXT NOT NULL, \"precipitation\" REAL "
      "NOT NULL, \"pressure\" REAL NOT NULL, \"visibility\" REAL NOT NULL, \"uv_index\" INTEGER "
      "NOT NULL, \"air_quality_idx\" INTEGER NOT NULL, \"pollutant_pm25\" INTEGER NOT NULL, "
      "\"pollutant_pm10\" INTEGER NOT NULL, \"pollutant_no2\" INTEGER NOT NULL, "
      "\"pollutant_so2\" INTEGER NOT NULL, \"pollutant_ozone\" INTEGER NOT NULL, "
      "\"pollutant_co\" REAL NOT NULL)\n";
  // One table and nothing else: no index, view, trigger or version record.
  EXPECT_EQ(rawQuery(file(), "SELECT sql FROM sqlite_master"), expected);
}

TEST_F(DatabaseUtilityTest, everyColumnRoundTripsWithItsType) {
  DatabaseUtility db = open();
  CityValues v;
  v.latitude = 31.2304;
  v.longitude = -121.4737;
  // Quotes, a statement separator and a comment marker in the text; the count checks at the end
  // show it was stored as a value.
  v.location_city = "O'Brien\"; DROP TABLE \"Weather\";--";
  v.location_country = "上海";
  v.location_detail = "Title,Subtitle";
  v.is_current_location = true;
  v.is_show_location_detail = false;
  v.is_bluetooth_device = true;
  v.is_show_widget = false;
  v.is_show_watch = true;
  v.is_show_current = true;
  v.temperature_current = 13.5;
  v.temperature_max = 15.25;
  v.temperature_min = -2.0;
  v.temperature_uint = "imperial";
  v.weather_description = "Partly Cloudy";
  v.weather_icon = "031-cloudy-1";
  v.humidity = 73.0;
  v.rain_chance = 20.0;
  v.wind = "NNE 21";
  v.precipitation = 0.1;
  v.pressure = 1013.2;
  v.visibility = 9.9;
  v.uv_index = 3;
  v.air_quality_idx = 42;
  v.pollutant_pm25 = 25;
  v.pollutant_pm10 = 10;
  v.pollutant_no2 = 2;
  // The largest 64-bit integer must come back unchanged.
  v.pollutant_so2 = std::numeric_limits<std::int64_t>::max();
  v.pollutant_ozone = -7;
  v.pollutant_co = 0.35;
  // The first row of an empty table gets id 1.
  ASSERT_EQ(db.insertCity(v), 1);

  const json::Value expected = json::Value::object({
      {"weatherId", 1},
      {"latitude", 31.2304},
      {"longitude", -121.4737},
      {"location_city", "O'Brien\"; DROP TABLE \"Weather\";--"},
      {"location_country", "上海"},
      {"location_detail", "Title,Subtitle"},
      {"is_current_location", true},
      {"is_show_location_detail", false},
      {"is_bluetooth_device", true},
      {"is_show_widget", false},
      {"is_show_watch", true},
      {"is_show_current", true},
      {"temperature_current", 13.5},
      {"temperature_max", 15.25},
      {"temperature_min", -2.0},
      {"temperature_uint", "imperial"},
      {"weather_description", "Partly Cloudy"},
      {"weather_icon", "031-cloudy-1"},
      {"humidity", 73.0},
      {"rain_chance", 20.0},
      {"wind", "NNE 21"},
      {"precipitation", 0.1},
      {"pressure", 1013.2},
      {"visibility", 9.9},
      {"uv_index", 3},
      {"air_quality_idx", 42},
      {"pollutant_pm25", 25},
      {"pollutant_pm10", 10},
      {"pollutant_no2", 2},
      {"pollutant_so2", std::numeric_limits<std::int64_t>::max()},
      {"pollutant_ozone", -7},
      {"pollutant_co", 0.35},
  });
  const std::vector<json::Value> all = db.allCities();
  ASSERT_EQ(all.size(), 1u);
  // Rendered text is compared so that both the values and their order match the table's columns.
  EXPECT_EQ(*all[0].renderCompact(), *expected.renderCompact());  // member order too
  EXPECT_TRUE(all[0]["is_show_current"].isBool());
  EXPECT_TRUE(all[0]["uv_index"].isInteger());
  EXPECT_TRUE(all[0]["pollutant_co"].isDouble());
  // A whole number stored in a REAL column still reads back as a double, not an integer.
  EXPECT_TRUE(all[0]["temperature_min"].isDouble());  // -2.0 stays a REAL
  // cityRow gives the same object for the row as the full listing does.
  EXPECT_EQ(db.cityRow(1), all[0]);

  // The text that looked like SQL stayed a value: the table is still there.
  EXPECT_EQ(db.cityCount(), 1);
  EXPECT_EQ(rawQuery(file(), "SELECT count(*) FROM sqlite_master"), "1\n");
}

TEST_F(DatabaseUtilityTest, reopeningKeepsRowsAndListsThemInIdOrder) {
  {
    DatabaseUtility db = open();
    for (const char* name : {"Tokyo", "Paris", "Lima"}) db.insertCity(city(name));
  }
  DatabaseUtility again = open();
  const auto all = again.allCities();
  ASSERT_EQ(all.size(), 3u);
  // Ids run 1, 2, 3 in insertion order, and the list comes back sorted by them.
  for (std::size_t i = 0; i < all.size(); ++i)
    EXPECT_EQ(all[i]["weatherId"].asInt64(), static_cast<std::int64_t>(i + 1));
  EXPECT_EQ(all[2]["location_city"].asText(), "Lima");
}

TEST_F(DatabaseUtilityTest, killedProcessLosesNoCommittedRowAndTheFileStaysAnyToolsDatabase) {
  const std::vector<std::string> names = {"Robert'); DROP TABLE \"Weather\"; --", "\" OR 1=1 --",
                                          "Zürich", "x';\nDELETE FROM Weather;", "%_\\"};
  // Row 1 exists before the fork, so the child's update of id 1 has a target and its five inserts
  // take ids 2 to 6.
  open().insertCity(city("Before"));
  // The child writes through its own connection and dies by SIGKILL with nothing closed.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Writes through the process's own connection, then dies without closing anything.
    DatabaseUtility db = open();
    for (const auto& name : names) {
      if (!db.insertCity(city(name))) ::_exit(1);
    }
    if (!db.updateCityWeather(1, "icon", "imperial", 70.5, 60, 80)) ::_exit(2);
    ::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A normal exit with 1 or 2 would mean an insert or the update failed in the child; only a
  // signal counts as reaching the end.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child failed before its end: " << status;

  DatabaseUtility::closeOpenFiles();  // read it as a new process would
  const auto all = open().allCities();
  // Five names plus "Before" give six rows: every insert the child committed survived the kill.
  ASSERT_EQ(all.size(), names.size() + 1);
  // Row 1 carries the child's update, so that committed change survived too.
  EXPECT_EQ(all[0]["temperature_uint"].asText(), "imperial");
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(all[i + 1]["location_city"].asText(), names[i]);

  // Another program opening the file finds an intact database with the one table.
  EXPECT_EQ(rawQuery(file(), "PRAGMA integrity_check"), "ok\n");
  EXPECT_EQ(rawQuery(file(), "SELECT name FROM sqlite_master"), "Weather\n");
  // The file is still in WAL journal mode after the crash.
  EXPECT_EQ(rawQuery(file(), "PRAGMA journal_mode"), "wal\n");
  EXPECT_EQ(rawQuery(file(), "SELECT count(*) FROM Weather"), std::to_string(all.size()) + "\n");
}

TEST_F(DatabaseUtilityTest, fileReplacedBehindTheConnectionIsOpenedAnew) {
  open().insertCity(city("Tokyo"));
  // All three files go, so nothing of the old database remains and the next instance must build
  // the table in a new file.
  fs::remove(file());
  fs::remove(fs::path(file().string() + "-wal"));
  fs::remove(fs::path(file().string() + "-shm"));
  DatabaseUtility db = open();  // creates the table in the new file
  EXPECT_EQ(db.cityCount(), 0);
  db.insertCity(city("Paris"));
  // The raw read sees only Paris, so the insert went to the new file rather than to a connection
  // on the removed one.
  EXPECT_EQ(rawQuery(file(), "SELECT location_city FROM Weather"), "Paris\n");
}

TEST_F(DatabaseUtilityTest, currentCity) {
  DatabaseUtility db = open();
  for (int i = 1; i <= 5; ++i) db.insertCity(city("City " + std::to_string(i)));

  // Two rows flagged current: the highest id wins.
  auto flagged = city("City 2");
  // flagged is reused for row 5 with its name changed, so each row keeps its own city name while
  // both carry the flag.
  flagged.is_show_current = true;
  db.updateCity(2, flagged);
  flagged.location_city = "City 5";
  db.updateCity(5, flagged);
  EXPECT_EQ(db.currentCityId(), 5);

  // setCurrentCity clears the flag on every other row, as the loop below checks.
  EXPECT_TRUE(db.setCurrentCity(3));
  EXPECT_EQ(db.currentCityId(), 3);
  for (const auto& row : db.allCities()) {
    SCOPED_TRACE(row["weatherId"].asInt64());
    EXPECT_EQ(row["is_show_current"].asBool(), row["weatherId"].asInt64() == 3);
  }

  // An id with no row leaves no row flagged, so the current id falls back to 0.
  db.setCurrentCity(99);
  EXPECT_EQ(db.currentCityId(), 0);

  db.setCurrentCity(4);
  // Deleting the current row leaves none flagged; the other four rows remain.
  db.deleteCity(4);
  EXPECT_EQ(db.currentCityId(), 0);
  EXPECT_EQ(db.cityCount(), 4);
}

TEST_F(DatabaseUtilityTest, idsAtTheTopAreReused) {
  DatabaseUtility db = open();
  // New ids follow the highest id still present. With rows 1, 2 and 3, deleting 3 makes the next
  // insert take 3 again.
  for (int i = 0; i < 3; ++i) db.insertCity(city("c"));
  db.deleteCity(3);
  EXPECT_EQ(db.insertCity(city("d")), 3);
  db.deleteCity(2);  // a gap below the top is not filled
  // After deleting 2 the top is still 3, so the next id is 4. With every row gone, the ids restart
  // at 1.
  EXPECT_EQ(db.insertCity(city("e")), 4);
  for (std::int64_t id : {1, 3, 4}) db.deleteCity(id);
  EXPECT_EQ(db.cityCount(), 0);
  EXPECT_EQ(db.insertCity(city("f")), 1);
}

TEST_F(DatabaseUtilityTest, updatesTouchOnlyTheirColumnsAndRow) {
  DatabaseUtility db = open();
  auto v = city("Tokyo");
  // Non-default humidity and pollutant_co let the check below see that untouched columns keep
  // their stored values.
  v.humidity = 60;
  v.pollutant_co = 0.4;
  db.insertCity(v);
  db.insertCity(city("Paris"));
  const json::Value before = db.cityRow(1);
  const json::Value other = db.cityRow(2);

  // The arguments are the icon, the unit and then the current, minimum and maximum temperatures.
  // Only those five columns change.
  EXPECT_TRUE(db.updateCityWeather(1, "031-rain", "imperial", 71.5, 60.0, 80.0));
  const json::Value after = db.cityRow(1);
  EXPECT_EQ(after["temperature_current"].asDouble(), 71.5);
  EXPECT_EQ(after["temperature_min"].asDouble(), 60.0);
  EXPECT_EQ(after["temperature_max"].asDouble(), 80.0);
  EXPECT_EQ(after["weather_icon"].asText(), "031-rain");
  EXPECT_EQ(after["temperature_uint"].asText(), "imperial");
  const std::set<std::string> changed = {"temperature_current", "temperature_min",
                                         "temperature_max", "weather_icon", "temperature_uint"};
  // Every other column, the id included, keeps its value from before.
  for (const auto& key : before.keys()) {
    if (!changed.count(key)) {
      EXPECT_EQ(after[key], before[key]) << key;
    }
  }
  EXPECT_EQ(db.cityRow(2), other);

  // Unknown ids change nothing.
  EXPECT_TRUE(db.updateCity(42, city("Nowhere")));
  // updateCity on a missing id still reports success, though it changes nothing. The weather
  // update and the delete on 42 also leave the table as it was.
  db.updateCityWeather(42, "x", "y", 1, 2, 3);
  db.deleteCity(42);
  EXPECT_EQ(db.cityCount(), 2);
  EXPECT_EQ(db.cityRow(1), after);
}

TEST_F(DatabaseUtilityTest, theChangeLogListsTheRowsThisProcessChanged) {
  using Ids = std::vector<std::int64_t>;
  DatabaseUtility db = open();
  // changedSince advances the mark it is given, so a second call right after lists nothing.
  DatabaseUtility::ChangeMark mark;
  EXPECT_EQ(db.changedSince(mark), std::nullopt);  // a default mark is before everything
  const auto a = db.insertCity(city("Tokyo")).value();
  const auto b = db.insertCity(city("Paris")).value();
  open().updateCityWeather(a, "031-rain", "metric", 1, 2, 3);  // another instance, same file
  db.deleteCity(b);
  // A change made through a second instance on the same file is logged too. There is one entry per
  // change, in order: insert a, insert b, update a, delete b.
  EXPECT_EQ(db.changedSince(mark), (Ids{a, b, a, b}));
  EXPECT_EQ(db.changedSince(mark), Ids{});
  db.setCurrentCity(a);
  // Setting the current city logs a twice.
  EXPECT_EQ(db.changedSince(mark), (Ids{a, a}));

  // What another connection commits is in no log of ours.
  rawQuery(file(), "UPDATE \"Weather\" SET \"location_city\" = 'Kyoto'");
  // A commit from an outside connection makes the log unable to answer, so it gives nullopt once;
  // the mark then moves past it.
  EXPECT_EQ(db.changedSince(mark), std::nullopt);
  EXPECT_EQ(db.changedSince(mark), Ids{});
  // Nor is what happened before the file was opened anew.
  DatabaseUtility::closeOpenFiles();
  // After the files are opened anew, the log cannot cover the mark either.
  EXPECT_EQ(db.changedSince(mark), std::nullopt);
}

TEST_F(DatabaseUtilityTest, nonFiniteNumbersNeverReachTheFile) {
  DatabaseUtility db = open();
  db.insertCity(city("Tokyo"));
  const json::Value before = db.cityRow(1);
  foundation::ConsoleCapture console;

  // A NaN latitude stops the insert before anything is written.
  auto bad = city("Nowhere", std::nan(""));
  EXPECT_EQ(db.insertCity(bad), std::nullopt);
  bad = city("Tokyo");
  bad.pollutant_co = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(db.updateCity(1, bad));
  // Negative infinity is refused, just like NaN and positive infinity.
  EXPECT_FALSE(
      db.updateCityWeather(1, "x", "metric", -std::numeric_limits<double>::infinity(), 0, 0));

  EXPECT_EQ(db.cityCount(), 1);
  // The refused writes leave row 1 as it was and add no row.
  EXPECT_EQ(db.cityRow(1), before);
  const auto lines = console.lines();
  // One console line per refusal, in call order, each naming the offending column.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("latitude is not a finite number"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("pollutant_co"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("temperature_current"), std::string::npos) << lines[2];
}

TEST_F(DatabaseUtilityTest, deviceLocationRowIsFoundByItsFlagNotItsId) {
  DatabaseUtility db = open();
  // A city added before the first weather answer takes id 1.
  ASSERT_EQ(db.insertCity(city("Paris")), 1);
  auto device = db.deviceLocationRowId();
  ASSERT_TRUE(device.ok());
  EXPECT_EQ(*device, std::nullopt);
  // A row without is_current_location is not the device's location, even at id 1.
  EXPECT_FALSE(DatabaseUtility::isDeviceLocationRow(db.cityRow(1)));

  auto here = city("Here");
  here.is_current_location = true;
  ASSERT_EQ(db.insertCity(here), 2);
  device = db.deviceLocationRowId();
  ASSERT_TRUE(device.ok());
  // The flagged row is found at id 2, so the lookup goes by the flag rather than the id.
  EXPECT_EQ(*device, 2);
  EXPECT_TRUE(DatabaseUtility::isDeviceLocationRow(db.cityRow(2)));
}

// Each way the store can be unusable gives the neutral results and one console line per call.
TEST_F(DatabaseUtilityTest, unusableStoreGivesNeutralResults) {
  struct Case {
    const char* name;
    // Each case prepares its directory and returns the lookup that the instance is built with.
    std::function<DatabaseUtility::ContainerLookup(const fs::path&)> setUp;
    const char* message;
  };
  const Case cases[] = {
      {"no container", [](const fs::path&) { return [] { return std::optional<fs::path>(); }; },
       "no app-group container"},
      // (A folder where the file should be is moved aside as any other file that is not one.)
      {"container under a regular file",
       [](const fs::path& dir) {
         // The container names a regular file, so no database inside it can be opened.
         std::ofstream(dir / "file") << "x";
         return [dir] { return std::optional<fs::path>(dir / "file"); };
       },
       "cannot open"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own temporary directory, removed at the end.
    const fs::path dir = testing::makeTempDir("corvane-db");
    foundation::ConsoleCapture console;
    DatabaseUtility db(c.setUp(dir));
    // allCities hides the failure as an empty list, while readAllCities reports it with the
    // message that is also printed.
    EXPECT_EQ(db.allCities(), std::vector<json::Value>{});
    auto all = db.readAllCities();
    ASSERT_FALSE(all.ok());
    EXPECT_NE(all.error().message.find(c.message), std::string::npos) << all.error().message;
    EXPECT_TRUE(console.contains(c.message));
    console.clear();

    EXPECT_EQ(db.cityRow(1), json::Value::object());
    EXPECT_FALSE(db.deviceLocationRowId().ok());
    EXPECT_EQ(db.insertCity(city("Tokyo")), std::nullopt);
    EXPECT_EQ(db.currentCityId(), 0);
    // Four calls after the clear give four lines: cityRow, deviceLocationRowId, insertCity and
    // currentCityId.
    EXPECT_EQ(console.lines().size(), 4u);
    fs::remove_all(dir);
  }
}

TEST_F(DatabaseUtilityTest, aDamagedFileIsMovedAsideAndANewOneStarted) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> damage;
  };
  // A file of ours with its table changed by `sql`, behind the class's back.
  auto ourFileChangedBy = [](const char* sql) {
    // First builds a real file of ours holding one row, Lost. Its connections are then closed, so
    // the raw change is the only writer.
    return [sql](const fs::path& f) {
      DatabaseUtility([dir = f.parent_path()] {
        return std::optional<fs::path>(dir);
      }).insertCity(city("Lost"));
      DatabaseUtility::closeOpenFiles();
      rawExec(f, sql);
    };
  };
  // Five damages: 4096 bytes of text, a foreign table under our name, our table without its key, a
  // view, and a torn header.
  const Case cases[] = {
      {"not a database", [](const fs::path& f) { std::ofstream(f) << std::string(4096, 'x'); }},
      // Each would fail every statement at every launch, and hide every city for good.
      {"another program's table of that name",
       [](const fs::path& f) {
         rawExec(f, "CREATE TABLE Weather (weatherId INTEGER PRIMARY KEY, name TEXT)");
       }},
      {"our table copied without its key and constraints",
       ourFileChangedBy("ALTER TABLE Weather RENAME TO Old; "
                        "CREATE TABLE Weather AS SELECT * FROM Old")},
      {"a view of our columns in its place",
       ourFileChangedBy("ALTER TABLE Weather RENAME TO Old; "
                        "CREATE VIEW Weather AS SELECT * FROM Old")},
      {"a torn header",
       [](const fs::path& f) {
         // A real database whose header past the magic text is overwritten.
         DatabaseUtility([dir = f.parent_path()] {
           return std::optional<fs::path>(dir);
         }).insertCity(city("Lost"));
         DatabaseUtility::closeOpenFiles();
         std::fstream file(f, std::ios::in | std::ios::out | std::ios::binary);
         // The SQLite header is 100 bytes. Bytes 16 to 99 are overwritten with 0xff, which leaves
         // the 16-byte magic text intact.
         file.seekp(16);
         file << std::string(84, '\xff');
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = testing::makeTempDir("corvane-db");
    c.damage(dir / "db.sqlite3");
    // Measured before the instance opens the file, to show that the moved copy is kept byte for
    // byte.
    const auto damagedBytes = fs::file_size(dir / "db.sqlite3");
    foundation::ConsoleCapture console;
    DatabaseUtility db([dir] { return std::optional<fs::path>(dir); });
    EXPECT_TRUE(console.contains("moved aside as db.sqlite3.corrupt-"));
    // The new file starts empty: Tokyo gets id 1 and Lost is gone.
    EXPECT_EQ(db.insertCity(city("Tokyo")), 1);
    ASSERT_EQ(db.allCities().size(), 1u);
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      // A companion ending in -wal is not counted, so exactly one moved database is expected.
      if (name.starts_with("db.sqlite3.corrupt-") && !name.ends_with("-wal"))
        aside.push_back(entry.path());
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(fs::file_size(aside[0]), damagedBytes) << "the damaged file is kept as it was";
    // Connections are closed before the directory is removed, so the next case starts on a fresh
    // file.
    DatabaseUtility::closeOpenFiles();
    fs::remove_all(dir);
  }
}

// Another process may hold the file locked while the table is checked: a check that cannot
// read proves nothing, so the file stays, the failure is said, and the rows are there once the
// lock is gone.
TEST_F(DatabaseUtilityTest, aFileLockedDuringTheCheckIsKeptAndTheFailureSaid) {
  ASSERT_EQ(open().insertCity(city("Tokyo")), 1);
  DatabaseUtility::closeOpenFiles();
  sqlite3* holder = nullptr;
  // holder keeps an exclusive lock with a transaction open, so other connections cannot read the
  // file while it is held.
  ASSERT_EQ(sqlite3_open(file().c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr,
                         nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(holder);
  {
    foundation::ConsoleCapture console;
    auto db = open();  // its table check waits for the lock, then gives up
    // Exactly one line: the check reports the lock and moves nothing aside.
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_NE(console.lines()[0].find("cannot be read now (database is locked)"), std::string::npos)
        << console.lines()[0];
  }
  sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  // No file in the container carries the .corrupt- marker, so the locked file was kept in place.
  for (const auto& entry : fs::directory_iterator(container))
    EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos);
  // With the lock gone, the row written before is read back.
  auto rows = open().readAllCities();
  ASSERT_TRUE(rows.ok()) << rows.error().message;
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ((*rows)[0]["location_city"].asText(), "Tokyo");
}

// The saved cities are the owner's alone, as every file of the device directory: a new file is
// made so, and one another build left readable to others is brought to it.
TEST_F(DatabaseUtilityTest, theFileIsReadableByItsOwnerAlone) {
  // Owner read and write only, for the database and for its -wal companion.
  const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
  open().insertCity(city("Tokyo"));
  EXPECT_EQ(fs::status(file()).permissions() & fs::perms::mask, ownerOnly);
  EXPECT_EQ(fs::status(file().string() + "-wal").permissions() & fs::perms::mask, ownerOnly);
  DatabaseUtility::closeOpenFiles();
  // Read access for group and others is added while no connection is open; the next open takes it
  // away again.
  fs::permissions(file(), fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
  EXPECT_EQ(open().cityCount(), 1);
  EXPECT_EQ(fs::status(file()).permissions() & fs::perms::mask, ownerOnly);
}

TEST_F(DatabaseUtilityTest, whatIsNoRegularFileIsMovedAsideAndANewOneStarted) {
  for (const auto& c : testing::kHostileFiles) {
    if (c.kind == testing::HostileFile::pastBound) continue;  // a database has no bound
    SCOPED_TRACE(c.name);
    // Each hostile kind is placed at the database path before the instance opens it.
    testing::placeHostileFile(file(), c.kind, 0);
    foundation::ConsoleCapture console;
    auto db = open();
    EXPECT_EQ(db.insertCity(city("Tokyo")), 1);
    // symlink_status looks at the path itself, so a symbolic link left there would not pass as a
    // regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file())));
    ASSERT_EQ(console.lines().size(), 1u);
    // The line names the reason for that kind and the name the file was moved aside under.
    EXPECT_EQ(console.lines()[0], std::string("Database: db.sqlite3 could not be read (") +
                                      c.reason +
                                      "); moved aside as db.sqlite3.corrupt-1700000000, "
                                      "starting empty");
    DatabaseUtility::closeOpenFiles();
    // Both the new file and the moved one are removed, so the next kind starts from an empty
    // container with the aside name free again.
    fs::remove(file());
    fs::remove(container / "db.sqlite3.corrupt-1700000000");
  }
}

TEST_F(DatabaseUtilityTest, aRowThatDoesNotReadIsLeftOutOfTheList) {
  auto db = open();
  db.insertCity(city("Tokyo"));
  db.insertCity(city("Osaka"));
  db.insertCity(city("Kyoto"));
  // A value of the wrong type, as another tool may write it.
  rawQuery(file(), "UPDATE Weather SET latitude = 'north' WHERE weatherId = 2");
  foundation::ConsoleCapture console;
  const auto rows = db.allCities();
  // Rows 1 and 3 are listed in id order, and row 2 is skipped with one console line naming its
  // column.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]["location_city"].asText(), "Tokyo");
  EXPECT_EQ(rows[1]["location_city"].asText(), "Kyoto");
  EXPECT_TRUE(console.contains("row 2 skipped: latitude holds a value of the wrong type"));
  EXPECT_EQ(console.lines().size(), 1u);
}

TEST_F(DatabaseUtilityTest, defaultContainerIsTheConfiguredAppGroup) {
  shared::ServiceSettings settings;
  settings.appGroup = "group.example.db";
  shared::ServiceSettings::setCurrent(settings);
  {
    // With no lookup given, the container is the configured group's app-group directory; this
    // instance closes at the brace before the file is checked.
    DatabaseUtility db;
    EXPECT_EQ(db.insertCity(city("Tokyo")), 1);
  }
  EXPECT_TRUE(fs::is_regular_file(foundation::DeviceDirectory::appGroupDir("group.example.db") /
                                  "db.sqlite3"));

  // A group id that would leave the app-group folder is not a container.
  settings.appGroup = "../escape";
  shared::ServiceSettings::setCurrent(settings);
  foundation::ConsoleCapture console;
  DatabaseUtility db;
  EXPECT_EQ(db.cityCount(), 0);
  EXPECT_TRUE(console.contains("no app-group container"));
  // The rejected id creates no escape folder in the device directory.
  EXPECT_FALSE(fs::exists(env.deviceDir() / "escape"));
  // Restores the default settings, so later tests are not left with the rejected group.
  shared::ServiceSettings::resetCurrent();
}

}  // namespace
}  // namespace corvane::app
