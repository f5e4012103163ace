#include "Corvane/foundation/DatabaseUtility.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <variant>

#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/BoundedFile.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SingletonRegistry.h"

namespace corvane::app {

namespace {

using foundation::ErrorKind;
using foundation::makeError;

enum class Kind { Integer, Real, Text, Flag };

struct Column {
  std::string_view name;
  std::string_view sqlType;
  Kind kind;
};

// The table, in column order. The file format depends on this order: SELECT * is read by
// position, and the saved-places text lists the members in it.
constexpr std::array<Column, DatabaseUtility::kColumnCount> kColumns = {{
    {"weatherId", "INTEGER", Kind::Integer},
    {"latitude", "REAL", Kind::Real},
    {"longitude", "REAL", Kind::Real},
    {"location_city", "TEXT", Kind::Text},
    {"location_country", "TEXT", Kind::Text},
    {"location_detail", "TEXT", Kind::Text},
    {"is_current_location", "INTEGER", Kind::Flag},
    {"is_show_location_detail", "INTEGER", Kind::Flag},
    {"is_bluetooth_device", "INTEGER", Kind::Flag},
    {"is_show_widget", "INTEGER", Kind::Flag},
    {"is_show_watch", "INTEGER", Kind::Flag},
    {"is_show_current", "INTEGER", Kind::Flag},
    {"temperature_current", "REAL", Kind::Real},
    {"temperature_max", "REAL", Kind::Real},
    {"temperature_min", "REAL", Kind::Real},
    {"temperature_uint", "TEXT", Kind::Text},
    {"weather_description", "TEXT", Kind::Text},
    {"weather_icon", "TEXT", Kind::Text},
    {"humidity", "REAL", Kind::Real},
    {"rain_chance", "REAL", Kind::Real},
    {"wind", "TEXT", Kind::Text},
    {"precipitation", "REAL", Kind::Real},
    {"pressure", "REAL", Kind::Real},
    {"visibility", "REAL", Kind::Real},
    {"uv_index", "INTEGER", Kind::Integer},
    {"air_quality_idx", "INTEGER", Kind::Integer},
    {"pollutant_pm25", "INTEGER", Kind::Integer},
    {"pollutant_pm10", "INTEGER", Kind::Integer},
    {"pollutant_no2", "INTEGER", Kind::Integer},
    {"pollutant_so2", "INTEGER", Kind::Integer},
    {"pollutant_ozone", "INTEGER", Kind::Integer},
    {"pollutant_co", "REAL", Kind::Real},
}};

// Another writer could be between its statements; wait this long before giving up.
constexpr int kBusyTimeoutMilliseconds = 3000;

struct Param {
  std::string_view column;
  std::variant<std::int64_t, double, std::string_view> value;
};

struct ConnectionCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Reads one result row; an error stops the statement.
using RowReader = std::function<foundation::Status(sqlite3_stmt*)>;

std::string quoted(std::string_view identifier) {
  std::string out = "\"";
  for (char c : identifier) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

const std::string kTable = quoted("Weather");

// "col2" = ?, "col3" = ?, ... or "col2", "col3", ... for the 31 value columns.
std::string valueColumnList(std::string_view suffix) {
  std::string out;
  for (std::size_t i = 1; i < kColumns.size(); ++i) {
    if (i > 1) out += ", ";
    out += quoted(kColumns[i].name);
    out += suffix;
  }
  return out;
}

const std::string& createStatement() {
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

const std::string kUpdateWeather = "UPDATE " + kTable +
                                   " SET \"temperature_current\" = ?, \"temperature_min\" = ?, "
                                   "\"temperature_max\" = ?, \"weather_icon\" = ?, "
                                   "\"temperature_uint\" = ? WHERE (\"ROWID\" = ?)";
const std::string kClearCurrent = "UPDATE " + kTable + " SET \"is_show_current\" = ?";
const std::string kSetCurrent =
    "UPDATE " + kTable + " SET \"is_show_current\" = ? WHERE (\"ROWID\" = ?)";
const std::string kSelectCurrent =
    "SELECT \"weatherId\" FROM " + kTable + " WHERE (\"is_show_current\" = ?)";
const std::string kSelectRow = "SELECT * FROM " + kTable + " WHERE (\"weatherId\" = ?)";
const std::string kCount = "SELECT count(*) FROM " + kTable;
const std::string kSelectAll = "SELECT * FROM " + kTable;
const std::string kSelectPage =
    "SELECT * FROM " + kTable + " ORDER BY \"weatherId\" LIMIT ? OFFSET ?";
const std::string kHighestId = "SELECT max(\"weatherId\") FROM " + kTable;
const std::string kDelete = "DELETE FROM " + kTable + " WHERE (\"ROWID\" = ?)";
const std::string kDataVersion = "PRAGMA data_version";
const std::string kSelectDeviceRow = "SELECT \"weatherId\" FROM " + kTable +
                                     " WHERE (\"is_current_location\" = ?) ORDER BY "
                                     "\"weatherId\" LIMIT 1";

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
  bool ours = sqlite3_column_count(statement) == DatabaseUtility::kColumnCount;
  for (int i = 0; ours && i < DatabaseUtility::kColumnCount; ++i) {
    const char* name = sqlite3_column_name(statement, i);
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
    switch (column.kind) {
      case Kind::Integer:
        if (!integer) break;
        row.set(column.name, static_cast<std::int64_t>(sqlite3_column_int64(statement, i)));
        continue;
      case Kind::Flag:
        if (!integer) break;
        row.set(column.name, sqlite3_column_int64(statement, i) != 0);
        continue;
      case Kind::Real:
        if (!integer && type != SQLITE_FLOAT) break;
        row.set(column.name, sqlite3_column_double(statement, i));
        continue;
      case Kind::Text: {
        if (type != SQLITE_TEXT) break;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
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
  return [&rows, unread, checked = false](sqlite3_stmt* s) mutable {
    if (!checked) {
      if (auto layout = checkLayout(s); !layout.ok()) return layout;
      checked = true;
    }
    auto row = readRow(s);
    if (!row.ok()) {
      foundation::Console::print("Database city list: row " +
                                 std::to_string(sqlite3_column_int64(s, 0)) +
                                 " skipped: " + row.error().message);
      if (unread == UnreadRow::standEmpty) rows.push_back(json::Value::object());
      return foundation::ok();
    }
    rows.push_back(std::move(row).value());
    return foundation::ok();
  };
}

std::int64_t readFirstInteger(sqlite3_stmt* statement) {
  return static_cast<std::int64_t>(sqlite3_column_int64(statement, 0));
}

// The process's open database files: one connection per file, opened on first use and kept,
// in WAL mode with normal synchronization (this process is the only one that writes the
// file), each statement prepared once. A file that was replaced or removed behind the
// connection's back, a connection inherited through fork(), and one whose statement failed are
// let go and opened again on the next use. Main thread.
class OpenFiles {
 public:
  struct File {
    Connection db;
    std::map<const std::string*, Statement> statements;  // by the static SQL text they run
    dev_t device = 0;
    ino_t inode = 0;
    pid_t owner = 0;
    // The log of the rows changed through this connection (DatabaseUtility::changedSince).
    std::uint64_t serial = 0;         // unique among the connections of the process; a new log
    std::uint64_t logged = 0;         // row changes reported so far
    std::deque<std::int64_t> recent;  // the ids of the last kLoggedChanges of them
    sqlite3_int64 unlogged = 0;       // changes sqlite counted but never reported
  };

  // Enough for any run of edits between two writes of the list; past it, readers read all.
  static constexpr std::size_t kLoggedChanges = 4096;

  static OpenFiles& shared() {
    static OpenFiles files;
    return files;
  }

  foundation::Result<File*> open(const std::filesystem::path& path) {
    const std::string key = path.string();
    struct stat st {};
    const bool exists = ::stat(key.c_str(), &st) == 0;
    if (auto found = files_.find(key); found != files_.end()) {
      File& file = found->second;
      if (file.owner == ::getpid() && exists && file.device == st.st_dev && file.inode == st.st_ino)
        return &file;
      forget(found);
    }
    // What is no regular file (a FIFO, a link to a device) fails every open: aside first.
    if (const auto existing =
            foundation::BoundedFile::open(path, std::numeric_limits<std::size_t>::max());
        existing.refused()) {
      moveAside(path, existing.state().error().message);
    }
    int code = SQLITE_OK;
    auto opened = openConnection(key, code);
    std::optional<std::string> unusable;
    if (!opened.ok() && isDamage(code)) unusable = opened.error().message;
    if (opened.ok()) {
      if (auto schema = checkSchema(opened->get()); !schema.ok()) {
        unusable = schema.error().message;
        opened = schema.error();  // closes the file before it moves
      }
    }
    if (unusable && moveAside(path, *unusable)) opened = openConnection(key, code);
    if (!opened.ok()) return opened.error();
    File file;
    file.db = std::move(opened).value();
    file.owner = ::getpid();
    if (::stat(key.c_str(), &st) == 0) {
      file.device = st.st_dev;
      file.inode = st.st_ino;
    }
    File& stored = files_.insert_or_assign(key, std::move(file)).first->second;
    stored.serial = ++serials_;
    sqlite3_update_hook(stored.db.get(), &OpenFiles::logChange, &stored);
    return &stored;
  }

  // Whether the log still accounts for every change sqlite counted on the connection. A
  // change it never reported (sqlite deletes a whole table without visiting the rows) starts
  // a new log, so no reader trusts the old one.
  bool logComplete(File& file) {
    const sqlite3_int64 counted = sqlite3_total_changes64(file.db.get()) - file.unlogged;
    if (counted == static_cast<sqlite3_int64>(file.logged)) return true;
    file.unlogged += counted - static_cast<sqlite3_int64>(file.logged);
    file.serial = ++serials_;
    file.recent.clear();
    return false;
  }

  // The statement for `sql` on `file`, prepared on first use; reset and unbound.
  foundation::Result<sqlite3_stmt*> statement(File& file, const std::string& sql) {
    if (auto found = file.statements.find(&sql); found != file.statements.end())
      return found->second.get();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v3(file.db.get(), sql.c_str(), static_cast<int>(sql.size() + 1),
                           SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK)
      return makeError(ErrorKind::Storage, sqlite3_errmsg(file.db.get()));
    return file.statements.emplace(&sql, Statement(raw)).first->second.get();
  }

  void forget(const std::filesystem::path& path) {
    if (auto found = files_.find(path.string()); found != files_.end()) forget(found);
  }

  void closeAll() {
    while (!files_.empty()) forget(files_.begin());
  }

 private:
  using Files = std::map<std::string, File>;

  void forget(Files::iterator found) {
    File& file = found->second;
    if (file.owner != ::getpid()) {
      // A copy of the parent's connection: closing it here could undo the parent's locks.
      for (auto& [sql, statement] : file.statements) (void)statement.release();
      (void)file.db.release();
    }
    files_.erase(found);  // statements are finalized before their connection closes
  }

  // A file that is no database, or one whose pages do not hold together.
  static bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
  }

  // Whether the file's "Weather" is ours: absent (the create statement makes it), or a table of
  // our columns in our order, each of our type and NOT NULL, weatherId its key. Another
  // program's table of that name, or ours changed by another hand, would fail every statement
  // for good. Other tables are left alone.
  static foundation::Status checkSchema(sqlite3* db) {
    const auto notOurs = makeError(ErrorKind::Storage, "its table Weather is not ours");
    auto prepare = [db](const char* sql) {
      sqlite3_stmt* raw = nullptr;
      sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
      return Statement(raw);
    };
    const Statement kind = prepare(
        "SELECT type FROM sqlite_schema WHERE type IN ('table', 'view') AND "
        "name = 'Weather' COLLATE NOCASE");
    if (!kind) return makeError(ErrorKind::Storage, sqlite3_errmsg(db));
    const int found = sqlite3_step(kind.get());
    if (found == SQLITE_DONE) return foundation::ok();
    if (found != SQLITE_ROW) return makeError(ErrorKind::Storage, sqlite3_errmsg(db));
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(kind.get(), 0));
    if (type == nullptr || std::string_view(type) != "table") return notOurs;
    const Statement columns = prepare("PRAGMA table_info(\"Weather\")");
    if (!columns) return makeError(ErrorKind::Storage, sqlite3_errmsg(db));
    std::size_t index = 0;
    for (int rc = sqlite3_step(columns.get()); rc == SQLITE_ROW; rc = sqlite3_step(columns.get())) {
      if (index == kColumns.size()) return notOurs;
      const Column& column = kColumns[index];
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 1));
      const auto* sqlType = reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 2));
      const bool same = name != nullptr && column.name == name && sqlType != nullptr &&
                        sqlite3_stricmp(sqlType, std::string(column.sqlType).c_str()) == 0 &&
                        sqlite3_column_int(columns.get(), 3) == 1 &&
                        sqlite3_column_int(columns.get(), 5) == (index == 0 ? 1 : 0);
      if (!same) return notOurs;
      ++index;
    }
    return index == kColumns.size() ? foundation::ok() : foundation::Status(notOurs);
  }

  // Kept in place, a damaged file or a table not ours fails every save and hides every city
  // for good; aside, it stays for whoever wants to look at it, and the next open starts an
  // empty file. Its write-ahead log goes with it: replayed into the new file, it would bring
  // the damage back.
  static bool moveAside(const std::filesystem::path& path, const std::string& reason) {
    const auto seconds = static_cast<std::int64_t>(std::floor(foundation::MainLoop::main().now()));
    std::string suffix = ".corrupt-" + std::to_string(seconds);
    auto taken = [&path](const std::string& ending) {
      std::error_code ec;
      return std::filesystem::exists(path.string() + ending, ec);
    };
    for (int n = 1; taken(suffix); ++n)
      suffix = ".corrupt-" + std::to_string(seconds) + "-" + std::to_string(n);
    const std::string aside = path.string() + suffix;
    if (::rename(path.c_str(), aside.c_str()) != 0) return false;
    ::rename((path.string() + "-wal").c_str(), (aside + "-wal").c_str());
    ::unlink((path.string() + "-shm").c_str());
    foundation::Console::print("Database: " + path.filename().string() + " could not be read (" +
                               reason + "); moved aside as " +
                               std::filesystem::path(aside).filename().string() +
                               ", starting empty");
    return true;
  }

  static foundation::Result<Connection> openConnection(const std::string& path, int& code) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(
        path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
        nullptr);
    Connection db(raw);
    code = rc;
    if (rc != SQLITE_OK)
      return makeError(ErrorKind::Storage,
                       std::string("cannot open the file: ") +
                           (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc)));
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMilliseconds);
    // A double-quoted name that matches no column would otherwise be read as a string
    // literal, and a query against a table of another layout would quietly match nothing.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // A commit appends to the write-ahead log without waiting for the disk; a checkpoint
    // syncs. A crash of the process loses nothing; a power loss at most the last commits.
    // Reading the schema now finds a damaged file here, before any statement needs it.
    code = sqlite3_exec(db.get(),
                        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                        "SELECT count(*) FROM sqlite_schema",
                        nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) return makeError(ErrorKind::Storage, sqlite3_errmsg(db.get()));
    return db;
  }

  static void logChange(void* context, int, const char*, const char* table, sqlite3_int64 id) {
    if (std::string_view(table) != "Weather") return;
    File& file = *static_cast<File*>(context);
    ++file.logged;
    file.recent.push_back(id);
    if (file.recent.size() > kLoggedChanges) file.recent.pop_front();
  }

  Files files_;
  std::uint64_t serials_ = 0;
};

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
  OpenFiles::File* file() const {
    const std::optional<std::filesystem::path> dir = container_ ? container_() : std::nullopt;
    if (!dir) return nullptr;
    auto file = OpenFiles::shared().open(*dir / DatabaseUtility::kFileName);
    return file.ok() ? *file : nullptr;
  }

 private:
  foundation::Status runQuietly(const std::string& sql, const std::vector<Param>& params,
                                const RowReader& onRow, std::int64_t* insertedId) const {
    const std::optional<std::filesystem::path> dir = container_ ? container_() : std::nullopt;
    if (!dir) return makeError(ErrorKind::Unavailable, "no app-group container");
    const std::filesystem::path path = *dir / DatabaseUtility::kFileName;
    OpenFiles& files = OpenFiles::shared();
    auto file = files.open(path);
    if (!file.ok()) return file.error();
    auto status = step(files, **file, sql, params, onRow, insertedId);
    // The next use opens the file again rather than trusting a connection that failed.
    if (!status.ok()) files.forget(path);
    return status;
  }

  static foundation::Status step(OpenFiles& files, OpenFiles::File& file, const std::string& sql,
                                 const std::vector<Param>& params, const RowReader& onRow,
                                 std::int64_t* insertedId) {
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
      if (rc != SQLITE_ROW) return failure(sqlite3_errmsg(file.db.get()));
      if (onRow) {
        if (auto read = onRow(statement); !read.ok()) return read;
      }
    }
    if (insertedId) *insertedId = sqlite3_last_insert_rowid(file.db.get());
    return foundation::ok();
  }

  const DatabaseUtility::ContainerLookup& container_;
};

// Tests begin from the state of a fresh process, with no file left open.
[[maybe_unused]] const bool kDatabaseUtilityResetRegistered =
    foundation::SingletonRegistry::add("DatabaseUtility", [] { OpenFiles::shared().closeAll(); });

bool isUsableGroupId(std::string_view id) {
  return !id.empty() && id != "." && id != ".." && id.find('/') == std::string_view::npos &&
         id.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<std::filesystem::path> DatabaseUtility::appGroupContainer() {
  const std::string group = shared::ServiceSettings::current().appGroup;
  if (!isUsableGroupId(group)) return std::nullopt;
  std::filesystem::path dir = foundation::DeviceDirectory::appGroupDir(group);
  if (!foundation::DeviceDirectory::ensureDirectory(dir).ok()) return std::nullopt;
  return dir;
}

DatabaseUtility::DatabaseUtility() : DatabaseUtility(&DatabaseUtility::appGroupContainer) {}

DatabaseUtility::DatabaseUtility(ContainerLookup container) : container_(std::move(container)) {
  Runner(container_).run("create", createStatement());
}

std::optional<std::int64_t> DatabaseUtility::insertCity(const CityValues& values) {
  std::int64_t id = 0;
  if (!Runner(container_).run("insert", insertStatement(), valueParams(values), {}, &id).ok())
    return std::nullopt;
  return id;
}

bool DatabaseUtility::updateCity(std::int64_t id, const CityValues& values) {
  std::vector<Param> params = valueParams(values);
  params.push_back({"ROWID", id});
  return Runner(container_).run("update", updateStatement(), params).ok();
}

bool DatabaseUtility::updateCityWeather(std::int64_t id, const std::string& icon,
                                        const std::string& unit, double current, double min,
                                        double max) {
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
  if (!row.ok() || !*row) return json::Value::object();
  return std::move(**row);
}

foundation::Result<std::optional<json::Value>> DatabaseUtility::readCity(std::int64_t id) {
  std::optional<json::Value> found;
  const auto status =
      Runner(container_).run("city row", kSelectRow, {{"weatherId", id}}, [&](sqlite3_stmt* s) {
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
  const ChangeMark since = std::exchange(mark, {});
  const Runner runner(container_);
  // Commits of other connections show as a new data version; ours never change it.
  std::int64_t version = 0;
  const auto read = runner.run("data version", kDataVersion, {}, [&](sqlite3_stmt* s) {
    version = readFirstInteger(s);
    return foundation::ok();
  });
  OpenFiles::File* file = read.ok() ? runner.file() : nullptr;
  if (!file) return std::nullopt;
  const bool complete = OpenFiles::shared().logComplete(*file);
  mark = {file->serial, file->logged, version};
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
  if (!std::filesystem::exists(database, missing)) {
    return makeError(ErrorKind::NotFound, "no database file");
  }
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  const Connection db(raw);
  if (rc != SQLITE_OK) {
    return makeError(ErrorKind::Storage, std::string("cannot open the file: ") +
                                             (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc)));
  }
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMilliseconds);
  sqlite3_stmt* prepared = nullptr;
  if (sqlite3_prepare_v2(db.get(), kSelectAll.c_str(), -1, &prepared, nullptr) != SQLITE_OK) {
    return makeError(ErrorKind::Storage, sqlite3_errmsg(db.get()));
  }
  const Statement statement(prepared);
  // One row at a time: thousands of rows as values would cost many times their text.
  std::vector<json::Value> rows;
  const RowReader reader = listReader(rows, UnreadRow::skip);
  for (;;) {
    const int step = sqlite3_step(statement.get());
    if (step == SQLITE_DONE) break;
    if (step != SQLITE_ROW) return makeError(ErrorKind::Storage, sqlite3_errmsg(db.get()));
    if (auto read = reader(statement.get()); !read.ok()) return read.error();
    for (json::Value& row : rows) {
      if (auto visited = visit(std::move(row)); !visited.ok()) return visited;
    }
    rows.clear();
  }
  return foundation::ok();
}

std::vector<json::Value> DatabaseUtility::allCities() {
  return readAllCities().valueOr({});
}

bool DatabaseUtility::deleteCity(std::int64_t id) {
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
  return id;
}

void DatabaseUtility::closeOpenFiles() {
  OpenFiles::shared().closeAll();
}

bool DatabaseUtility::isDeviceLocationRow(const json::Value& row) {
  return row["is_current_location"].asBool();
}

}  // namespace corvane::app
