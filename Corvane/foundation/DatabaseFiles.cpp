#include "Corvane/foundation/DatabaseFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <optional>
#include <utility>

#include "platform/foundation/BoundedFile.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"

namespace corvane::app::database {

namespace {

using foundation::ErrorKind;
using foundation::makeError;

// How many times a check that could not read the file is made before the open fails. A lock
// is waited for by sqlite itself (the busy timeout) and not tried again here; the tries serve a
// read of the disk that failed once.
constexpr int kSchemaReadAttempts = 2;

// What the check of a file found.
enum class Verdict {
  ours,      // "Weather" is ours, or absent (the create statement makes it)
  unusable,  // no database, damaged, or "Weather" shown to be another's: aside with it
  unread,    // the file could not be read now (locked, a failing disk): nothing is known
};

struct Checked {
  Verdict verdict = Verdict::ours;
  std::string reason;
  int code = SQLITE_OK;
};

// A file that is no database, or one whose pages do not hold together.
bool isDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

Checked readFailure(sqlite3* db, int code) {
  return {isDamage(code) ? Verdict::unusable : Verdict::unread, sqlite3_errmsg(db), code};
}

// A lock another connection holds, which sqlite has already waited for.
bool isLock(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Whether the file's "Weather" is ours: absent, or a table of our columns in our order, each of
// our type and NOT NULL, weatherId its key. Another program's table of that name, or ours
// changed by another hand, would fail every statement for good. Other tables are left alone.
// Only what was read decides: a step that fails says nothing about the table.
Checked checkSchema(sqlite3* db) {
  const Checked notOurs{Verdict::unusable, "its table Weather is not ours"};
  // A commit appends to the write-ahead log without waiting for the disk; a checkpoint syncs.
  // A crash of the process loses nothing; a power loss at most the last commits. Reading the
  // schema here finds a damaged file before any statement needs it.
  if (int code = sqlite3_exec(db,
                              "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                              "SELECT count(*) FROM sqlite_schema",
                              nullptr, nullptr, nullptr);
      code != SQLITE_OK)
    return readFailure(db, sqlite3_extended_errcode(db));
  auto prepare = [db](const char* sql, Statement& into) {
    sqlite3_stmt* raw = nullptr;
    const int code = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    into.reset(raw);
    return code;
  };
  Statement kind;
  if (prepare("SELECT type FROM sqlite_schema WHERE type IN ('table', 'view') AND "
              "name = 'Weather' COLLATE NOCASE",
              kind) != SQLITE_OK)
    return readFailure(db, sqlite3_extended_errcode(db));
  const int found = sqlite3_step(kind.get());
  if (found == SQLITE_DONE) return {};
  if (found != SQLITE_ROW) return readFailure(db, sqlite3_extended_errcode(db));
  const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(kind.get(), 0));
  if (type == nullptr || std::string_view(type) != "table") return notOurs;
  Statement columns;
  if (prepare("PRAGMA table_info(\"Weather\")", columns) != SQLITE_OK)
    return readFailure(db, sqlite3_extended_errcode(db));
  std::size_t index = 0;
  int rc = SQLITE_ROW;
  for (rc = sqlite3_step(columns.get()); rc == SQLITE_ROW; rc = sqlite3_step(columns.get())) {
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
  if (rc != SQLITE_DONE) return readFailure(db, sqlite3_extended_errcode(db));
  return index == kColumns.size() ? Checked{} : notOurs;
}

foundation::Result<Connection> openConnection(const std::string& path) {
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(path.c_str(), &raw,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  Connection db(raw);
  if (rc != SQLITE_OK)
    return makeError(ErrorKind::Storage,
                     std::string("cannot open the file: ") +
                         (db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc)),
                     rc);
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMilliseconds);
  // A double-quoted name that matches no column would otherwise be read as a string
  // literal, and a query against a table of another layout would quietly match nothing.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  return db;
}

// The file and its log and index, owner-only like every other file of the device directory:
// made 0600 when missing (sqlite gives its log and index the file's mode), and brought to it
// when found otherwise.
void keepPrivate(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd >= 0) {
    ::close(fd);
    return;
  }
  for (const std::string& each : {path, path + "-wal", path + "-shm"}) {
    struct stat info {};
    if (::lstat(each.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) != 0)
      ::chmod(each.c_str(), info.st_mode & 0700);
  }
}

// Kept in place, a damaged file or a table not ours fails every save and hides every city for
// good; aside, it stays for whoever wants to look at it, and the next open starts an empty
// file. Its write-ahead log goes with it: replayed into the new file, it would bring the
// damage back.
bool moveAside(const std::filesystem::path& path, const std::string& reason) {
  auto aside = foundation::DeviceDirectory::moveAside(path, foundation::MainLoop::main().now());
  if (!aside) return false;
  ::rename((path.string() + "-wal").c_str(), (aside->string() + "-wal").c_str());
  ::unlink((path.string() + "-shm").c_str());
  foundation::Console::print("Database: " + path.filename().string() + " could not be read (" +
                             reason + "); moved aside as " + aside->filename().string() +
                             ", starting empty");
  return true;
}

// A connection to `path` whose file passed the check, with the check's verdict when it did not.
foundation::Result<Connection> openChecked(const std::string& path, Checked& checked) {
  for (int attempt = 0; attempt < kSchemaReadAttempts; ++attempt) {
    auto opened = openConnection(path);
    checked = opened.ok()
                  ? checkSchema(opened->get())
                  : Checked{isDamage(opened.error().code) ? Verdict::unusable : Verdict::unread,
                            opened.error().message, opened.error().code};
    if (checked.verdict == Verdict::ours) return opened;
    if (checked.verdict == Verdict::unusable || isLock(checked.code)) break;
  }
  return makeError(ErrorKind::Storage,
                   checked.verdict == Verdict::unread
                       ? "the file cannot be read now (" + checked.reason + "); it is kept as it is"
                       : checked.reason);
}

}  // namespace

std::string quoted(std::string_view identifier) {
  std::string out = "\"";
  for (char c : identifier) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

DatabaseFiles& DatabaseFiles::shared() {
  static DatabaseFiles files;
  return files;
}

foundation::Result<DatabaseFiles::File*> DatabaseFiles::open(const std::filesystem::path& path) {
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
  keepPrivate(key);
  Checked checked;
  auto opened = openChecked(key, checked);
  if (!opened.ok() && checked.verdict == Verdict::unusable && moveAside(path, checked.reason)) {
    keepPrivate(key);
    opened = openChecked(key, checked);
  }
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
  sqlite3_update_hook(stored.db.get(), &DatabaseFiles::logChange, &stored);
  return &stored;
}

bool DatabaseFiles::logComplete(File& file) {
  const sqlite3_int64 counted = sqlite3_total_changes64(file.db.get()) - file.unlogged;
  if (counted == static_cast<sqlite3_int64>(file.logged)) return true;
  file.unlogged += counted - static_cast<sqlite3_int64>(file.logged);
  file.serial = ++serials_;
  file.recent.clear();
  return false;
}

foundation::Result<sqlite3_stmt*> DatabaseFiles::statement(File& file, const std::string& sql) {
  if (auto found = file.statements.find(&sql); found != file.statements.end())
    return found->second.get();
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v3(file.db.get(), sql.c_str(), static_cast<int>(sql.size() + 1),
                         SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK)
    return makeError(ErrorKind::Storage, sqlite3_errmsg(file.db.get()));
  return file.statements.emplace(&sql, Statement(raw)).first->second.get();
}

void DatabaseFiles::forget(const std::filesystem::path& path) {
  if (auto found = files_.find(path.string()); found != files_.end()) forget(found);
}

void DatabaseFiles::closeAll() {
  while (!files_.empty()) forget(files_.begin());
}

void DatabaseFiles::forget(Files::iterator found) {
  File& file = found->second;
  if (file.owner != ::getpid()) {
    // A copy of the parent's connection: closing it here could undo the parent's locks.
    for (auto& [sql, statement] : file.statements) (void)statement.release();
    (void)file.db.release();
  }
  files_.erase(found);  // statements are finalized before their connection closes
}

void DatabaseFiles::logChange(void* context, int, const char*, const char* table,
                              sqlite3_int64 id) {
  if (std::string_view(table) != "Weather") return;
  File& file = *static_cast<File*>(context);
  ++file.logged;
  file.recent.push_back(id);
  if (file.recent.size() > kLoggedChanges) file.recent.pop_front();
}

}  // namespace corvane::app::database
