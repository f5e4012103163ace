#pragma once

#include <sqlite3.h>
#include <sys/types.h>

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Corvane/foundation/DatabaseUtility.h"
#include "platform/base/Result.h"

// The saved-cities database file under the queries of DatabaseUtility: the table's layout, the
// connections the process keeps, and what is done with a file that cannot be used. Only
// DatabaseUtility.cpp includes this.
namespace corvane::app::database {

enum class Kind { Integer, Real, Text, Flag };

struct Column {
  std::string_view name;
  std::string_view sqlType;
  Kind kind;
};

// The table, in column order. The file format depends on this order: SELECT * is read by
// position, and the saved-places text lists the members in it.
inline constexpr std::array<Column, DatabaseUtility::kColumnCount> kColumns = {{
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
inline constexpr int kBusyTimeoutMilliseconds = 3000;

struct ConnectionCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// `identifier` in double quotes, as every statement writes table and column names.
std::string quoted(std::string_view identifier);

// The process's open database files: one connection per file, opened on first use and kept,
// in WAL mode with normal synchronization (this process is the only one that writes the
// file), each statement prepared once. A file that was replaced or removed behind the
// connection's back, a connection inherited through fork(), and one whose statement failed are
// let go and opened again on the next use. Main thread.
//
// A file is created 0600 (its log and index follow its mode), and one found with other bits is
// brought to 0600. Before a connection is kept, the file's table "Weather" is checked: a file
// that is no database, is damaged, or whose "Weather" is shown to be another's (other columns,
// types or constraints, or a view) is moved aside (DeviceDirectory::moveAside, its log with
// it; one console line) and an empty one started. A check that cannot read the file (it is
// locked, or the disk fails) proves nothing: the read is tried again and, failing, the open
// fails with the reason and the file stays as it is.
class DatabaseFiles {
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

  static DatabaseFiles& shared();

  foundation::Result<File*> open(const std::filesystem::path& path);
  // Whether the log still accounts for every change sqlite counted on the connection. A
  // change it never reported (sqlite deletes a whole table without visiting the rows) starts
  // a new log, so no reader trusts the old one.
  bool logComplete(File& file);
  // The statement for `sql` on `file`, prepared on first use; reset and unbound.
  foundation::Result<sqlite3_stmt*> statement(File& file, const std::string& sql);
  void forget(const std::filesystem::path& path);
  void closeAll();

 private:
  using Files = std::map<std::string, File>;

  void forget(Files::iterator found);
  static void logChange(void* context, int, const char*, const char* table, sqlite3_int64 id);

  Files files_;
  std::uint64_t serials_ = 0;
};

}  // namespace corvane::app::database
