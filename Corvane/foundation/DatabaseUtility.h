#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/json/Value.h"

namespace corvane::app {

// The values of one saved city for columns 2 to 32 of the table "Weather", in column order.
// Members are named exactly as their columns. Writers leave what they do not fill at false,
// "" or 0.
struct CityValues {
  double latitude = 0;
  double longitude = 0;
  std::string location_city;
  std::string location_country;
  std::string location_detail;
  bool is_current_location = false;
  bool is_show_location_detail = false;
  bool is_bluetooth_device = false;
  bool is_show_widget = false;
  bool is_show_watch = false;
  bool is_show_current = false;
  double temperature_current = 0;
  double temperature_max = 0;
  double temperature_min = 0;
  std::string temperature_uint;
  std::string weather_description;
  std::string weather_icon;
  double humidity = 0;
  double rain_chance = 0;
  std::string wind;
  double precipitation = 0;
  double pressure = 0;
  double visibility = 0;
  std::int64_t uv_index = 0;
  std::int64_t air_quality_idx = 0;
  std::int64_t pollutant_pm25 = 0;
  std::int64_t pollutant_pm10 = 0;
  std::int64_t pollutant_no2 = 0;
  std::int64_t pollutant_so2 = 0;
  std::int64_t pollutant_ozone = 0;
  double pollutant_co = 0;
};

// The saved-city record by its other name: one type serves for the values of a row.
using WeatherEntiy = CityValues;

// The saved-cities store: the sqlite table "Weather" in "db.sqlite3" (mode 0600) inside the
// app group's container, one row per saved city with the last weather written for it.
//
// A row read back is a JSON object of 32 members keyed by column name, in table order:
// "weatherId" and the integer columns as integers, the REAL columns as doubles, the TEXT
// columns as strings and the six flags (is_current_location ... is_show_current) as bools.
// That is also the form the saved-places text is rendered from.
//
// The process keeps one connection per file for all instances (serialized mode, a busy
// timeout, WAL journal with normal synchronization: the app alone opens the file), and every
// statement is prepared once on it; nothing runs inside an explicit transaction. A file
// replaced or removed behind its back is opened anew. Identifiers are double-quoted and
// every value is bound as a parameter. A failure (no container, a file that cannot be opened,
// a statement or row read that fails, a number that is not finite) prints one console line
// and gives the operation's neutral result: no id, 0, an empty object, an empty list,
// nothing changed. Two failures are mended instead: a file that is no database, is damaged, or
// whose table "Weather" is shown not to be ours (other columns, types or constraints, or a
// view) is moved aside (db.sqlite3.corrupt-<seconds>, with a console line) and an empty one
// started, while one that cannot be read now (locked by another process, a failing disk) is
// kept as it is and the operation fails (DatabaseFiles.h); a row of the list whose values do not
// read is left out with a console line, and the other rows are listed. Callers that must tell a
// failure from an empty table use the Result-returning reads. Main thread.
//
// Row ids follow sqlite's INTEGER PRIMARY KEY rule without AUTOINCREMENT: one more than the
// highest id present, 1 in an empty table, so ids at the top are given out again. The row
// that stands for the device's own location is the one flagged is_current_location; its id
// carries no meaning (a city added first gets id 1).
class DatabaseUtility {
 public:
  // Gives the folder that holds the database file, or nullopt when it is unavailable.
  using ContainerLookup = std::function<std::optional<std::filesystem::path>()>;

  static constexpr const char* kFileName = "db.sqlite3";
  static constexpr int kColumnCount = 32;

  // The app group's container from the service settings (created when missing); nullopt when
  // the group id is not a usable folder name or the folder cannot be created.
  static std::optional<std::filesystem::path> appGroupContainer();

  // Creates the table when it does not exist yet; existing rows are kept.
  DatabaseUtility();
  explicit DatabaseUtility(ContainerLookup container);

  // The new row's id; nullopt when nothing was inserted.
  std::optional<std::int64_t> insertCity(const CityValues& values);
  // Writes all 31 value columns of row `id`. False when the statement failed; an id that
  // matches no row changes nothing and still succeeds.
  bool updateCity(std::int64_t id, const CityValues& values);
  bool updateCityWeather(std::int64_t id, const std::string& icon, const std::string& unit,
                         double current, double min, double max);
  // Clears is_show_current on every row, then sets it on row `id` (two statements, each its
  // own commit). An unknown id leaves no row current.
  bool setCurrentCity(std::int64_t id);
  // The highest id among the current rows; 0 when none is current.
  std::int64_t currentCityId();
  // The row of `id`; an empty object when there is none.
  json::Value cityRow(std::int64_t id);
  std::int64_t cityCount();
  // Every row, in ascending id; empty when the table is empty or the read failed.
  std::vector<json::Value> allCities();
  // The same, but a failed read is an error rather than an empty list. Use this before
  // replacing shared data with the list.
  foundation::Result<std::vector<json::Value>> readAllCities();
  // At most `limit` rows in ascending id, from the one at position `offset` (0: the first):
  // what a list shows of the table, read as it comes into view. A row whose values do not read
  // stands as an empty object (with a console line), so that positions match cityCount().
  foundation::Result<std::vector<json::Value>> readCities(std::int64_t offset, std::int64_t limit);
  // The highest id present; 0 in an empty table or when the read fails.
  std::int64_t highestCityId();
  // Every row of the file `database` as readAllCities() reads them, handed to `visit` one at a
  // time (its error ends the read), on a connection of its own, opened read-only for this call
  // and closed before it returns: for a reader on another thread (any thread). It neither
  // creates nor mends the file; NotFound when there is none.
  static foundation::Status forEachCityAt(
      const std::filesystem::path& database,
      const std::function<foundation::Status(json::Value row)>& visit);
  bool deleteCity(std::int64_t id);

  // The id of the row flagged is_current_location (the lowest when several are); nullopt
  // when no row is. A failed read is an error, so that a caller never adds a second device
  // row because a read failed.
  foundation::Result<std::optional<std::int64_t>> deviceLocationRowId();
  // True when a row read back stands for the device's own location.
  static bool isDeviceLocationRow(const json::Value& row);

  // The row of `id`; nullopt when there is none, an error when it cannot be read (a failed
  // statement, or a value of the wrong type, which the list leaves out).
  foundation::Result<std::optional<json::Value>> readCity(std::int64_t id);

  // A place in the log of the rows this process changed, for a reader that keeps the rows and
  // would rather not read them all again. A default mark is before everything.
  struct ChangeMark {
    std::uint64_t connection = 0;
    std::uint64_t position = 0;
    std::int64_t foreignVersion = 0;
  };
  // The ids of the rows inserted, updated or deleted since `mark` (in change order, repeats
  // kept), and `mark` moved to now. nullopt when that cannot be told and the whole table must
  // be read: a default mark, a file opened anew, a change through another connection or
  // process, more changes than the log keeps, or a file that does not open.
  std::optional<std::vector<std::int64_t>> changedSince(ChangeMark& mark);

  // Closes the connections the process keeps (a later operation opens the file again).
  static void closeOpenFiles();

 private:
  ContainerLookup container_;
};

}  // namespace corvane::app
