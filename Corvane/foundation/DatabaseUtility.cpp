#include "Corvane/foundation/DatabaseUtility.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>
#include <variant>

#include "Corvane/foundation/DatabaseFiles.h"
#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/SingletonRegistry.h"

namespace corvane::app {

namespace {

using database::Column;
using database::Connection;
using database::DatabaseFiles;
using database::kBusyTimeoutMilliseconds;
using database::kColumns;
using database::Kind;
using database::quoted;
using database::Statement;
using foundation::ErrorKind;
using foundation::makeError;

// Binding is purely positional, so a vector of these must list values in the order of the
// statement's "?" marks; `column` is used only to name the value in an error message.
struct Param {
  std::string_view column;
  std::variant<std::int64_t, double, std::string_view> value;
};

// Reads one result row; an error stops the statement.
using RowReader = std::function<foundation::Status(sqlite3_stmt*)>;

// The statements below concatenate this at dynamic initialisation, and definition order within one
// file is initialisation order, so it must stay above them.
const std::string kTable = quoted("Weather");

// "col2" = ?, "col3" = ?, ... or "col2", "col3", ... for the 31 value columns.
std::string valueColumnList(std::string_view suffix) {
  // Starts at index 1 so that weatherId is never written and sqlite assigns it. With suffix " = ?"
  // this yields "\"latitude\" = ?, \"longitude\" = ?, ..." for 31 columns.
  std::string out;
  for (std::size_t i = 1; i < kColumns.size(); ++i) {
    if (i > 1) out += ", ";
    out += quoted(kColumns[i].name);
    out += suffix;
  }
  return out;
}

const std::string& createStatement() {
  // Built once on first call. The first column becomes INTEGER PRIMARY KEY, which sqlite makes an
  // alias of ROWID; that is why the statements below can address a city's weatherId as "ROWID".
  static const std::string sql = [] {
    std::string out = "CREATE TABLE IF NOT EXISTS " + kTable + " (";
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
      if (i > 0) out += ", ";
      out += quoted(kColumns[i].name) + " " + std::string(kColumns[i].sqlType);
      if (i == 0) out += " PRIMARY KEY";
      out += " NOT NULL";
    }
    return out + ")";
  }();
  return sql;
}

const std::string& insertStatement() {
  static const std::string sql = [] {
    std::string placeholders;
    // Writes 31 marks: "?" for index 1, then ", ?" for each of indexes 2 to 31, matching
    // valueColumnList.
    for (std::size_t i = 1; i < kColumns.size(); ++i) placeholders += i > 1 ? ", ?" : "?";
    return "INSERT INTO " + kTable + " (" + valueColumnList("") + ") VALUES (" + placeholders + ")";
  }();
  return sql;
}

const std::string& updateStatement() {
  static const std::string sql =
      "UPDATE " + kTable + " SET " + valueColumnList(" = ?") + " WHERE (\"ROWID\" = ?)";
  return sql;
}

// Marks are in the order current, min, max, icon, unit, id; updateCityWeather binds in exactly
// this order.
const std::string kUpdateWeather = "UPDATE " + kTable +
                                   " SET \"temperature_current\" = ?, \"temperature_min\" = ?, "
                                   "\"temperature_max\" = ?, \"weather_icon\" = ?, "
                                   "\"temperature_uint\" = ? WHERE (\"ROWID\" = ?)";
// Has no WHERE clause, so it clears the flag on every row.
const std::string kClearCurrent = "UPDATE " + kTable + " SET \"is_show_current\" = ?";
const std::string kSetCurrent =
    "UPDATE " + kTable + " SET \"is_show_current\" = ? WHERE (\"ROWID\" = ?)";
const std::string kSelectCurrent =
    "SELECT \"weatherId\" FROM " + kTable + " WHERE (\"is_show_current\" = ?)";
const std::string kSelectRow = "SELECT * FROM " + kTable + " WHERE (\"weatherId\" = ?)";
const std::string kCount = "SELECT count(*) FROM " + kTable;
const std::string kSelectAll = "SELECT * FROM " + kTable;
// LIMIT comes before OFFSET in the text, so the limit is bound first.
const std::string kSelectPage =
    "SELECT * FROM " + kTable + " ORDER BY \"weatherId\" LIMIT ? OFFSET ?";
// On an empty table max() gives NULL, which sqlite3_column_int64 reads as 0; that 0 is what
// highestCityId returns.
const std::string kHighestId = "SELECT max(\"weatherId\") FROM " + kTable;
const std::string kDelete = "DELETE FROM " + kTable + " WHERE (\"ROWID\" = ?)";
const std::string kDataVersion = "PRAGMA data_version";
// ORDER BY with LIMIT 1 picks the lowest id when several rows carry the flag.
const std::string kSelectDeviceRow = "SELECT \"weatherId\" FROM " + kTable +
                                     " WHERE (\"is_current_location\" = ?) ORDER BY "
                                     "\"weatherId\" LIMIT 1";

// The order must follow kColumns from index 1 on, because bind() ignores the names. Text values
// are views into `v`, so the result must not outlive `v`. Flags are stored as 0 or 1.
std::vector<Param> valueParams(const CityValues& v) {
  auto flag = [](bool b) { return std::int64_t{b ? 1 : 0}; };
  return {
      {"latitude", v.latitude},
      {"longitude", v.longitude},
      {"location_city", v.location_city},
      {"location_country", v.location_country},
      {"location_detail", v.location_detail},
      {"is_current_location", flag(v.is_current_location)},
      {"is_show_location_detail", flag(v.is_show_location_detail)},
      {"is_bluetooth_device", flag(v.is_bluetooth_device)},
      {"is_show_widget", flag(v.is_show_widget)},
      {"is_show_watch", flag(v.is_show_watch)},
      {"is_show_current", flag(v.is_show_current)},
      {"temperature_current", v.temperature_current},
      {"temperature_max", v.temperature_max},
      {"temperature_min", v.temperature_min},
      {"temperature_uint", v.temperature_uint},
      {"weather_description", v.weather_description},
      {"weather_icon", v.weather_icon},
      {"humidity", v.humidity},
      {"rain_chance", v.rain_chance},
      {"wind", v.wind},
      {"precipitation", v.precipitation},
      {"pressure", v.pressure},
      {"visibility", v.visibility},
      {"uv_index", v.uv_index},
      {"air_quality_idx", v.air_quality_idx},
      {"pollutant_pm25", v.pollutant_pm25},
      {"pollutant_pm10", v.pollutant_pm10},
      {"pollutant_no2", v.pollutant_no2},
      {"pollutant_so2", v.pollutant_so2},
      {"pollutant_ozone", v.pollutant_ozone},
      {"pollutant_co", v.pollutant_co},
  };
}

foundation::Status failure(std::string message) {
  return makeError(ErrorKind::Storage, std::move(message));
}

// sqlite numbers parameters from 1. On the first failure the function returns with some marks
// already bound; the Reset in step() clears them.
foundation::Status bind(sqlite3_stmt* statement, const std::vector<Param>& params) {
  int index = 1;
  for (const Param& param : params) {
    int rc = SQLITE_OK;
    if (const auto* i = std::get_if<std::int64_t>(&param.value)) {
      rc = sqlite3_bind_int64(statement, index, *i);
    } else if (const auto* d = std::get_if<double>(&param.value)) {
      // sqlite stores NaN as NULL, which a NOT NULL column then refuses; infinities would be
      // stored but break every reader. Neither may reach the file.
      if (!std::isfinite(*d)) return failure(std::string(param.column) + " is not a finite number");
      rc = sqlite3_bind_double(statement, index, *d);
    } else {
      const auto text = std::get<std::string_view>(param.value);
      // The explicit length means no terminator is needed, and SQLITE_TRANSIENT makes sqlite copy
      // the text, so the view only has to live through this call.
      rc = sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT,
                               SQLITE_UTF8);
    }
    if (rc != SQLITE_OK) return failure(sqlite3_errstr(rc));
    ++index;
  }
  return foundation::ok();
}

// Whether the columns of SELECT * are ours: another program's table of the same name is not
// read at all.
foundation::Status checkLayout(sqlite3_stmt* statement) {
  // Only the count and the names are checked here; a column's stored type is checked row by row in
  // readRow. For example, a table with 33 columns fails on the count alone.
  bool ours = sqlite3_column_count(statement) == DatabaseUtility::kColumnCount;
  for (int i = 0; ours && i < DatabaseUtility::kColumnCount; ++i) {
    const char* name = sqlite3_column_name(statement, i);
    // Comparing a string_view with a const char* compares the characters, not the pointers.
    ours = name != nullptr && kColumns[static_cast<std::size_t>(i)].name == name;
  }
  if (!ours) return makeError(ErrorKind::Storage, "the table has an unexpected layout");
  return foundation::ok();
}

// One row of SELECT * (whose layout checkLayout passed) as a 32-member object.
foundation::Result<json::Value> readRow(sqlite3_stmt* statement) {
  json::Value row = json::Value::object();
  for (int i = 0; i < DatabaseUtility::kColumnCount; ++i) {
    const Column& column = kColumns[static_cast<std::size_t>(i)];
    const int type = sqlite3_column_type(statement, i);
    const bool integer = type == SQLITE_INTEGER;
    // Each column's stored type must fit its kind. Integer and Flag accept only INTEGER, Real
    // accepts INTEGER or FLOAT, and Text accepts only TEXT. A NULL or a blob never fits.
    // `continue` accepts the value, and `break` falls through to the error below.
    switch (column.kind) {
      case Kind::Integer:
        if (!integer) break;
        row.set(column.name, static_cast<std::int64_t>(sqlite3_column_int64(statement, i)));
        continue;
      case Kind::Flag:
        if (!integer) break;
        // Any nonzero value reads as true; a flag holding 2, for example, becomes true.
        row.set(column.name, sqlite3_column_int64(statement, i) != 0);
        continue;
      case Kind::Real:
        if (!integer && type != SQLITE_FLOAT) break;
        row.set(column.name, sqlite3_column_double(statement, i));
        continue;
      case Kind::Text: {
        if (type != SQLITE_TEXT) break;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
        // The length comes from sqlite and not from a terminator, so text containing embedded NULs
        // is kept whole.
        const int size = sqlite3_column_bytes(statement, i);
        row.set(column.name, std::string(text ? text : "", static_cast<std::size_t>(size)));
        continue;
      }
    }
    return makeError(ErrorKind::Storage,
                     std::string(column.name) + " holds a value of the wrong type");
  }
  return row;
}

// What to do with a row of a list whose values do not read.
enum class UnreadRow { skip, standEmpty };

// Reads the rows of a SELECT * list into `rows`: the layout checked once, a row that does not
// read costs that city (one console line), not the whole list.
RowReader listReader(std::vector<json::Value>& rows, UnreadRow unread) {
  // Captures `rows` by reference, so the caller's vector must outlive the reader. `checked`
  // belongs to this one reader, so the layout is checked on the first row only. An empty result
  // never checks the layout and gives an empty list.
  return [&rows, unread, checked = false](sqlite3_stmt* s) mutable {
    if (!checked) {
      // A foreign layout fails the whole statement, unlike a single unreadable row.
      if (auto layout = checkLayout(s); !layout.ok()) return layout;
      checked = true;
    }
    auto row = readRow(s);
    if (!row.ok()) {
      // The id is read from column 0 even though the row failed, so the console line can name the
      // city.
      foundation::Console::print("Database city list: row " +
                                 std::to_string(sqlite3_column_int64(s, 0)) +
                                 " skipped: " + row.error().message);
      // With standEmpty an empty object holds the row's position, so that a page at offset N still
      // lines up with cityCount(); with skip the row is simply dropped.
      if (unread == UnreadRow::standEmpty) rows.push_back(json::Value::object());
      return foundation::ok();
    }
    rows.push_back(std::move(row).value());
    return foundation::ok();
  };
}

std::int64_t readFirstInteger(sqlite3_stmt* statement) {
  // A NULL in column 0 reads as 0.
  return static_cast<std::int64_t>(sqlite3_column_int64(statement, 0));
}

// Holds a reference to the owning DatabaseUtility's lookup, so it is only ever built as a
// temporary inside a DatabaseUtility method and must not outlive that object.
class Runner {
 public:
  explicit Runner(const DatabaseUtility::ContainerLookup& container) : container_(container) {}

  // Runs `sql` with `params` on the file's connection and hands each row to `onRow`. On
  // failure prints one console line naming `operation`.
  foundation::Status run(std::string_view operation, const std::string& sql,
                         const std::vector<Param>& params = {}, const RowReader& onRow = {},
                         std::int64_t* insertedId = nullptr) const {
    foundation::Status status = runQuietly(sql, params, onRow, insertedId);
    if (!status.ok())
      foundation::Console::print("Database " + std::string(operation) +
                                 " failed: " + status.error().message);
    return status;
  }

  // The open file itself, for what no statement tells; nullptr when it does not open.
  DatabaseFiles::File* file() const {
    // An empty lookup function counts as having no container.
    const std::optional<std::filesystem::path> dir = container_ ? container_() : std::nullopt;
    if (!dir) return nullptr;
    // open() hands back the kept connection, so this is the same File the preceding run() used,
    // unless that run failed and forgot it.
    auto file = DatabaseFiles::shared().open(*dir / DatabaseUtility::kFileName);
    return file.ok() ? *file : nullptr;
  }

 private:
  foundation::Status runQuietly(const std::string& sql, const std::vector<Param>& params,
                                const RowReader& onRow, std::int64_t* insertedId) const {
    const std::optional<std::filesystem::path> dir = container_ ? container_() : std::nullopt;
    if (!dir) return makeError(ErrorKind::Unavailable, "no app-group container");
    const std::filesystem::path path = *dir / DatabaseUtility::kFileName;
    DatabaseFiles& files = DatabaseFiles::shared();
    auto file = files.open(path);
    // An open failure returns here before anything could be forgotten; only step failures reach
    // the forget below.
    if (!file.ok()) return file.error();
    auto status = step(files, **file, sql, params, onRow, insertedId);
    // The next use opens the file again rather than trusting a connection that failed.
    if (!status.ok()) files.forget(path);
    return status;
  }

  static foundation::Status step(DatabaseFiles& files, DatabaseFiles::File& file,
                                 const std::string& sql, const std::vector<Param>& params,
                                 const RowReader& onRow, std::int64_t* insertedId) {
    // The file's statements are keyed by the address of the SQL string. Every caller therefore
    // passes one of the long-lived strings above, never a temporary.
    auto prepared = files.statement(file, sql);
    if (!prepared.ok()) return prepared.error();
    sqlite3_stmt* statement = *prepared;
    // Leaves the statement ready for its next use, whatever happens here.
    struct Reset {
      sqlite3_stmt* statement;
      ~Reset() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
      }
    } reset{statement};
    if (auto bound = bind(statement, params); !bound.ok()) return bound;
    for (;;) {
      const int rc = sqlite3_step(statement);
      if (rc == SQLITE_DONE) break;
      // Any code other than ROW or DONE ends the run, taking the connection's message as the
      // error.
      if (rc != SQLITE_ROW) return failure(sqlite3_errmsg(file.db.get()));
      if (onRow) {
        if (auto read = onRow(statement); !read.ok()) return read;
      }
    }
    // last_insert_rowid belongs to the connection, so it is read straight after the step on the
    // same connection. It only has meaning for the insert.
    if (insertedId) *insertedId = sqlite3_last_insert_rowid(file.db.get());
    return foundation::ok();
  }

  const DatabaseUtility::ContainerLookup& container_;
};

// Tests begin from the state of a fresh process, with no file left open.
[[maybe_unused]] const bool kDatabaseUtilityResetRegistered = foundation::SingletonRegistry::add(
    "DatabaseUtility", [] { DatabaseFiles::shared().closeAll(); });

// The id becomes a single path component. Rejecting "", ".", "..", "/" and NUL stops it from
// naming the parent folder or several folders: "a/b" and ".." are both refused.
bool isUsableGroupId(std::string_view id) {
  return !id.empty() && id != "." && id != ".." && id.find('/') == std::string_view::npos &&
         id.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<std::filesystem::path> DatabaseUtility::appGroupContainer() {
  // Read on every call, so a change to the settings applies from the next operation on.
  const std::string group = shared::ServiceSettings::current().appGroup;
  if (!isUsableGroupId(group)) return std::nullopt;
  std::filesystem::path dir = foundation::DeviceDirectory::appGroupDir(group);
  // A folder that cannot be created gives nullopt, which Runner reports as Unavailable.
  if (!foundation::DeviceDirectory::ensureDirectory(dir).ok()) return std::nullopt;
  return dir;
}

DatabaseUtility::DatabaseUtility() : DatabaseUtility(&DatabaseUtility::appGroupContainer) {}

DatabaseUtility::DatabaseUtility(ContainerLookup container) : container_(std::move(container)) {
  // A failure here is only printed and the object is still built; each later operation tries the
  // open again.
  Runner(container_).run("create", createStatement());
}

std::optional<std::int64_t> DatabaseUtility::insertCity(const CityValues& values) {
  std::int64_t id = 0;
  // `id` is filled from last_insert_rowid only when the insert succeeded.
  if (!Runner(container_).run("insert", insertStatement(), valueParams(values), {}, &id).ok())
    return std::nullopt;
  return id;
}

bool DatabaseUtility::updateCity(std::int64_t id, const CityValues& values) {
  std::vector<Param> params = valueParams(values);
  // Appended last to match the trailing "ROWID" mark of updateStatement.
  params.push_back({"ROWID", id});
  return Runner(container_).run("update", updateStatement(), params).ok();
}

bool DatabaseUtility::updateCityWeather(std::int64_t id, const std::string& icon,
                                        const std::string& unit, double current, double min,
                                        double max) {
  // A non-finite temperature is refused in bind() before the statement runs, so nothing is
  // written.
  return Runner(container_)
      .run("weather update", kUpdateWeather,
           {{"temperature_current", current},
            {"temperature_min", min},
            {"temperature_max", max},
            {"weather_icon", icon},
            {"temperature_uint", unit},
            {"ROWID", id}})
      .ok();
}

bool DatabaseUtility::setCurrentCity(std::int64_t id) {
  // Two statements, each its own commit: a crash between them leaves no row current, which
  // readers take as "show the device's location".
  const Runner runner(container_);
  // If clearing fails, the set is not attempted and the current row stays as it was.
  if (!runner.run("current city", kClearCurrent, {{"is_show_current", std::int64_t{0}}}).ok())
    return false;
  return runner
      .run("current city", kSetCurrent, {{"is_show_current", std::int64_t{1}}, {"ROWID", id}})
      .ok();
}

std::int64_t DatabaseUtility::currentCityId() {
  // Every current row is read and the last one wins: with several, the highest id.
  std::int64_t id = 0;
  const auto status =
      Runner(container_)
          .run("current city id", kSelectCurrent, {{"is_show_current", std::int64_t{1}}},
               [&](sqlite3_stmt* statement) {
                 id = readFirstInteger(statement);
                 return foundation::ok();
               });
  return status.ok() ? id : 0;
}

json::Value DatabaseUtility::cityRow(std::int64_t id) {
  auto row = readCity(id);
  // A read error and a missing row both give an empty object; readCity tells them apart.
  if (!row.ok() || !*row) return json::Value::object();
  return std::move(**row);
}

foundation::Result<std::optional<json::Value>> DatabaseUtility::readCity(std::int64_t id) {
  std::optional<json::Value> found;
  const auto status =
      Runner(container_).run("city row", kSelectRow, {{"weatherId", id}}, [&](sqlite3_stmt* s) {
        // weatherId is the primary key, so at most one row arrives.
        if (auto layout = checkLayout(s); !layout.ok()) return layout;
        auto row = readRow(s);
        if (!row.ok()) return foundation::Status(row.error());
        found = std::move(row).value();
        return foundation::ok();
      });
  if (!status.ok()) return status.error();
  return found;
}

std::optional<std::vector<std::int64_t>> DatabaseUtility::changedSince(ChangeMark& mark) {
  // The mark is reset first, so if the file does not open it stays default and the next call again
  // reports that everything must be read.
  const ChangeMark since = std::exchange(mark, {});
  const Runner runner(container_);
  // Commits of other connections show as a new data version; ours never change it.
  std::int64_t version = 0;
  const auto read = runner.run("data version", kDataVersion, {}, [&](sqlite3_stmt* s) {
    version = readFirstInteger(s);
    return foundation::ok();
  });
  DatabaseFiles::File* file = read.ok() ? runner.file() : nullptr;
  if (!file) return std::nullopt;
  // This may start a new log with a new serial; the mark then takes that serial and no longer
  // matches `since`.
  const bool complete = DatabaseFiles::shared().logComplete(*file);
  mark = {file->serial, file->logged, version};
  // Example: `since` at position 10 with logged at 13 gives count 3, so the last three ids of
  // `recent` come back.
  const std::uint64_t count = file->logged - since.position;
  if (!complete || since.connection != file->serial || since.foreignVersion != version ||
      count > file->recent.size())
    return std::nullopt;
  return std::vector<std::int64_t>(file->recent.end() - static_cast<std::ptrdiff_t>(count),
                                   file->recent.end());
}

std::int64_t DatabaseUtility::cityCount() {
  std::int64_t count = 0;
  const auto status = Runner(container_).run("city count", kCount, {}, [&](sqlite3_stmt* s) {
    count = readFirstInteger(s);
    return foundation::ok();
  });
  return status.ok() ? count : 0;
}

foundation::Result<std::vector<json::Value>> DatabaseUtility::readAllCities() {
  std::vector<json::Value> rows;
  const auto status =
      Runner(container_).run("city list", kSelectAll, {}, listReader(rows, UnreadRow::skip));
  if (!status.ok()) return status.error();
  return rows;
}

foundation::Result<std::vector<json::Value>> DatabaseUtility::readCities(std::int64_t offset,
                                                                         std::int64_t limit) {
  std::vector<json::Value> rows;
  const auto status = Runner(container_)
                          .run("city list", kSelectPage, {{"limit", limit}, {"offset", offset}},
                               listReader(rows, UnreadRow::standEmpty));
  if (!status.ok()) return status.error();
  return rows;
}

std::int64_t DatabaseUtility::highestCityId() {
  std::int64_t id = 0;
  const auto status = Runner(container_).run("highest id", kHighestId, {}, [&](sqlite3_stmt* s) {
    id = readFirstInteger(s);
    return foundation::ok();
  });
  return status.ok() ? id : 0;
}

foundation::Status DatabaseUtility::forEachCityAt(
    const std::filesystem::path& database,
    const std::function<foundation::Status(json::Value row)>& visit) {
  std::error_code missing;
  // The error_code form does not throw; if the check itself fails, exists gives false and the
  // result is reported as NotFound.
  if (!std::filesystem::exists(database, missing)) {
    return makeError(ErrorKind::NotFound, "no database file");
  }
  sqlite3* raw = nullptr;
  // READONLY means this can never create the file, and NOMUTEX is enough because the connection
  // lives only within this call on one thread.
  const int rc =
      sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  // Wrapped before rc is checked because a failed open may still return a handle, which has to be
  // closed; its message is used when there is one.
  const Connection db(raw);
  if (rc != SQLITE_OK) {
    return makeError(ErrorKind::Storage, std::string("cannot open the file: ") +
                                             (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc)));
  }
  // Waits while the app's own connection is in the middle of writing.
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMilliseconds);
  sqlite3_stmt* prepared = nullptr;
  // This fails, for instance, when the file has no "Weather" table.
  if (sqlite3_prepare_v2(db.get(), kSelectAll.c_str(), -1, &prepared, nullptr) != SQLITE_OK) {
    return makeError(ErrorKind::Storage, sqlite3_errmsg(db.get()));
  }
  // Declared after `db`, so the statement is finalized before the connection closes on every
  // return.
  const Statement statement(prepared);
  // One row at a time: thousands of rows as values would cost many times their text.
  std::vector<json::Value> rows;
  // The same reader as readAllCities, so layout checking and row skipping behave the same; `rows`
  // holds at most one row between steps.
  const RowReader reader = listReader(rows, UnreadRow::skip);
  for (;;) {
    const int step = sqlite3_step(statement.get());
    if (step == SQLITE_DONE) break;
    if (step != SQLITE_ROW) return makeError(ErrorKind::Storage, sqlite3_errmsg(db.get()));
    if (auto read = reader(statement.get()); !read.ok()) return read.error();
    for (json::Value& row : rows) {
      // The first error from `visit` ends the read and is returned unchanged.
      if (auto visited = visit(std::move(row)); !visited.ok()) return visited;
    }
    rows.clear();
  }
  return foundation::ok();
}

std::vector<json::Value> DatabaseUtility::allCities() {
  // Any read error becomes an empty list.
  return readAllCities().valueOr({});
}

bool DatabaseUtility::deleteCity(std::int64_t id) {
  // An id that matches no row deletes nothing and still succeeds.
  return Runner(container_).run("delete", kDelete, {{"ROWID", id}}).ok();
}

foundation::Result<std::optional<std::int64_t>> DatabaseUtility::deviceLocationRowId() {
  std::optional<std::int64_t> id;
  const auto status = Runner(container_)
                          .run("device row", kSelectDeviceRow,
                               {{"is_current_location", std::int64_t{1}}}, [&](sqlite3_stmt* s) {
                                 id = readFirstInteger(s);
                                 return foundation::ok();
                               });
  if (!status.ok()) return status.error();
  // Stays nullopt when no row has the flag.
  return id;
}

void DatabaseUtility::closeOpenFiles() {
  DatabaseFiles::shared().closeAll();
}

bool DatabaseUtility::isDeviceLocationRow(const json::Value& row) {
  // Rows built by readRow always carry this member as a bool.
  return row["is_current_location"].asBool();
}

}  // namespace corvane::app
