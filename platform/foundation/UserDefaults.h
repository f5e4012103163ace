#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/DefaultsMemberFiles.h"
#include "platform/foundation/DefaultsStore.h"
#include "platform/json/Value.h"

namespace corvane::foundation {

// File-backed key-value defaults, shared between processes.
//
//   standard()      Containers/<bundle id>/defaults.json  (Bundle::main().bundleIdentifier())
//   suite(groupId)  AppGroup/<group id>/defaults.json
//
// under DeviceDirectory::root(). The files, how they are read (by key: a member file when its
// key is first asked for) and their bounds are DefaultsStore's. Values are JSON values (string,
// number, bool, array, object); a number that is not finite is stored as null, bytes of a text
// that are not UTF-8 as U+FFFD.
//
// Writes stay in memory until synchronize(), which merges them over the file's current content
// and replaces the file atomically (0600 file, 0700 directories), so another process sees the
// new file at once and never half of one. A local write that is not saved yet wins over the
// file. Saves are serialized across processes by an advisory lock on the file's folder
// (FolderLock), held from the reload through the rename, so two writers never drop each other's
// keys. set()/remove() also schedule one such save on the main loop, so a value set without
// synchronize() still reaches the disk on the next turn of the loop, or a quarter second later
// when it was set on another thread, whose own synchronize() comes first (that save is not
// counted by synchronizeCount()).
//
// No thread waits for another process's lock, the main thread drawing the screens least of all
// (the savers of this process are waited for: they hold it for milliseconds). A save that finds
// the folder held by another process leaves its writes pending, in memory, where reads see them,
// and is tried again every kBusyRetrySeconds on the main loop, for the lock's bound
// (FolderLock::kWait); past it one console line says that another process holds the folder, and
// the defaults go on as if read-only, trying again every kRetrySeconds, until a save succeeds.
//
// A save does not wait for the disk: the main loop's next turn hands the newest file, and the
// member files it wrote, to a flushing thread, once however many saves the turn made. An
// instance that goes away (at exit for the shared ones) flushes its last files itself. A power
// loss may lose the last writes, never the file as a whole. An instance not owned by a
// shared_ptr saves only on synchronize() and flushes only when it goes away.
//
// Thread-safe. Instances are shared: standard() and suite() return the same object for the
// same file for the life of the process.
class UserDefaults : public std::enable_shared_from_this<UserDefaults> {
 public:
  using Value = json::Value;

  // Longest member line kept in the defaults file itself.
  static constexpr std::size_t kSeparateBytes = DefaultsStore::kSeparateBytes;
  // What a reader takes of a file it parses as JSON whole, and of the whole store: a save past
  // them is not written (see synchronize()).
  static constexpr std::size_t kMaxJsonFileBytes = DefaultsStore::kMaxJsonFileBytes;
  static constexpr std::size_t kMaxStoreBytes = DefaultsStore::kMaxStoreBytes;
  // Pieces a chunk file holds on average.
  static constexpr std::size_t kChunkPieces = DefaultsMemberFiles::kChunkPieces;
  // The reserved member that names the member files; set() refuses it as a key.
  static inline const std::string& kSeparateMembersKey = DefaultsStore::kSeparateMembersKey;
  // How often writes kept while another process holds the folder are tried again: within the
  // lock's bound, and after it.
  static constexpr double kBusyRetrySeconds = 0.25;
  static constexpr double kRetrySeconds = 5.0;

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

  // The text stored under `key` in the runs it is kept in, for a reader that wants one thing
  // out of a long list without reading, or holding, all of it: the chunks of a text given by
  // setPieces() (each holds whole pieces), or one run for any other text. For each run in
  // order, `want(name)` says whether to read it, and `visit(name, bytes)` gets those wanted,
  // read one at a time. A run's name stays its own for as long as its bytes are the same, so a
  // reader may keep what it found in a run by its name; "" names a run that may change (a text
  // kept in the defaults file itself, or not saved yet). When another writer replaces the list
  // meanwhile, the runs of the new one are offered from the start. Returns the names of the runs
  // in order, or nullopt when the key is absent, no text, or cannot be read. Both callbacks run
  // under the defaults' lock: neither may use these defaults.
  std::optional<std::vector<std::string>> readTextRuns(
      std::string_view key, const std::function<bool(std::string_view name)>& want,
      const std::function<void(std::string_view name, std::string_view bytes)>& visit) const;

  // A value that nests deeper than a defaults file allows (DefaultsFile::fitsAsMember) is not
  // stored; one console line says so.
  void set(std::string_view key, Value value);
  void remove(std::string_view key);
  // Stores the text the pieces make joined, as set(key, text) would; every reader reads that
  // text. A text longer than kSeparateBytes is kept in chunk files of whole pieces, so give
  // the pieces where a change is likely to fall between them (one row each): a save then
  // writes the chunks that hold changed pieces, not the whole text.
  void setPieces(std::string_view key, const std::vector<std::string_view>& pieces);
  // Saves the unsaved writes; true on success (also when nothing was pending). False when the
  // save failed (the writes stay pending, and a later save tries again), when another process
  // held the folder past the wait (likewise, see above), and when readers would refuse what it
  // wrote: a value past a member file's bound, or a store past its bounds as a whole. Those
  // writes are dropped with one line each, and the stored values stay, in the file as here.
  bool synchronize();

  // Number of synchronize() calls made on this instance (tests).
  std::uint64_t synchronizeCount() const;
  // Number of member files read (tests): a key nobody asks for costs none.
  std::uint64_t memberFileReads() const;
  const std::filesystem::path& filePath() const { return store_.file(); }

 private:
  static std::shared_ptr<UserDefaults> shared(const std::filesystem::path& file);
  std::optional<Value> lookupLocked(std::string_view key) const;
  // Saves under the folder's lock, waited for without holding mutex_.
  bool save();
  bool saveLocked();
  // Another process held the folder: a later try, and past the bound one line.
  void lockBusyLocked();
  // Saves the unsaved writes and flushes the newest file on the loop's next turn, once.
  void scheduleTurnWorkLocked();
  void scheduleRetryLocked();
  // Saves what is pending, then flushes, on the main loop `delaySeconds` from now (0: on its
  // next turn), unless `queued` says it is queued already.
  void queueSaveLocked(bool UserDefaults::*queued, double delaySeconds);

  mutable std::mutex mutex_;
  mutable DefaultsStore store_;
  DefaultsWrites pending_;
  bool turnWorkScheduled_ = false;
  bool retryScheduled_ = false;
  // When a save first found the folder held by another process since the last one that
  // succeeded (main loop seconds), and whether the saves gave way to it since.
  std::optional<double> busySince_;
  bool givenWay_ = false;
  std::uint64_t synchronizeCount_ = 0;
};

}  // namespace corvane::foundation
