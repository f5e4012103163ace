#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/Value.h"

namespace corvane::foundation {

// File-backed key-value defaults, shared between processes.
//
//   standard()      Containers/<bundle id>/defaults.json  (Bundle::main().bundleIdentifier())
//   suite(groupId)  AppGroup/<group id>/defaults.json
//
// under DeviceDirectory::root(). The file is one JSON object, members in name order, two spaces
// an indent. Values are JSON values (string, number, bool, array, object); a number that is not
// finite is stored as null, bytes of a text that are not UTF-8 as U+FFFD.
//
// Writes stay in memory until synchronize(), which merges them over the file's current
// content and replaces the file atomically (0600 file, 0700 directories). set()/remove() also
// schedule one such save on the main loop, so a value set without synchronize() still
// reaches the disk on the next turn of the loop (that save is not counted by
// synchronizeCount()). Reads reload the file whenever it changed on disk (inode, size or
// modification time), so a second process or a second instance sees every synchronised
// write; a local write that is not saved yet wins over the file.
//
// Thread-safe. Instances are shared: standard() and suite() return the same object for the
// same file for the life of the process.
class UserDefaults : public std::enable_shared_from_this<UserDefaults> {
 public:
  using Value = json::Value;

  // The running deliverable's standard defaults. Never null.
  static std::shared_ptr<UserDefaults> standard();
  // The app-group suite, or nullptr when it cannot be opened: an empty name, a name that is
  // not a single path component, a directory that cannot be created, or suites switched off
  // for a test.
  static std::shared_ptr<UserDefaults> suite(std::string_view groupId);

  // Tests: make every suite() fail (true) or work again (false).
  static void setSuitesUnavailableForTesting(bool unavailable);
  // Tests: forget the shared instances (a later standard()/suite() opens anew).
  static void resetSharedInstancesForTesting();

  // Opens defaults stored in `file` (need not exist yet). Prefer standard()/suite().
  explicit UserDefaults(std::filesystem::path file);
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // The stored value, or nullopt when the key is absent.
  std::optional<Value> object(std::string_view key) const;
  // The text only when the stored value is a JSON string; nullopt otherwise.
  std::optional<std::string> string(std::string_view key) const;
  // A JSON bool only.
  std::optional<bool> boolean(std::string_view key) const;
  // A JSON integer, or a JSON number with no fraction that fits in int64.
  std::optional<std::int64_t> integer(std::string_view key) const;
  // Any JSON number.
  std::optional<double> number(std::string_view key) const;
  // Every key and value (the file's content with the unsaved writes applied).
  Value dictionaryRepresentation() const;

  void set(std::string_view key, Value value);
  void remove(std::string_view key);
  // Saves the unsaved writes; true on success (also when nothing was pending). On failure
  // the writes stay pending and a later synchronize() tries again.
  bool synchronize();

  // Number of synchronize() calls made on this instance (tests).
  std::uint64_t synchronizeCount() const;
  const std::filesystem::path& filePath() const { return file_; }

 private:
  struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    std::int64_t mtimeNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
  };
  static std::shared_ptr<UserDefaults> shared(const std::filesystem::path& file);
  // Caller holds mutex_.
  void reloadIfChangedLocked() const;
  bool saveLocked();
  void scheduleSaveLocked();
  std::optional<Value> lookupLocked(std::string_view key) const;

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  mutable Value onDisk_ = Value::object();
  mutable std::optional<FileStamp> stamp_;  // of the file content in onDisk_; nullopt: none
  mutable bool loaded_ = false;
  // The file last read stays open, so its inode cannot be reused by a later replacement and
  // a changed inode number always means a changed file.
  mutable int heldFd_ = -1;
  // Unsaved writes: key -> value, or nullopt for a removal.
  std::map<std::string, std::optional<Value>, std::less<>> pending_;
  std::uint64_t synchronizeCount_ = 0;
};

}  // namespace corvane::foundation
