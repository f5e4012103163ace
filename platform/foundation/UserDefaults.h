#pragma once

#include <sys/stat.h>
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
#include <utility>
#include <vector>

#include "platform/foundation/DefaultsFile.h"
#include "platform/json/Value.h"

namespace corvane::foundation {

// File-backed key-value defaults, shared between processes.
//
//   standard()      Containers/<bundle id>/defaults.json  (Bundle::main().bundleIdentifier())
//   suite(groupId)  AppGroup/<group id>/defaults.json
//
// under DeviceDirectory::root(). The file's form is DefaultsFile's: one JSON object, one
// member a line in name order. Values are JSON values (string, number, bool, array, object); a
// number that is not finite is stored as null, bytes of a text that are not UTF-8 as U+FFFD.
//
// A member whose line would be longer than kSeparateBytes (the saved-city list) lives in a
// file of its own beside the defaults file, "defaults.json.member-<16 hex digits>", holding the
// value's compact JSON; the defaults file names it in a reserved member (kSeparateMembersKey:
// {"<key>": "<member file name>"}). A member file is never changed: a new value is a new file,
// named by the next defaults file, and the old one goes once that file is in place. So a save
// writes the small members and the large ones that changed, not every large one again: its
// cost follows what changed, not what the store holds. A member written into the defaults file
// itself (by hand, or by a script) wins over a member file of the same key.
//
// A long text stored through setPieces() (the saved-city list, one piece a row) is kept in
// chunk files instead: member files of the same name form, each holding a run of whole pieces
// as raw bytes (about kChunkPieces pieces; where a run ends depends on the pieces themselves, so
// an insertion or a removal changes the chunks around it, not every one after it). The reserved
// member names them in order ({"<key>": ["<chunk>", ...]}) and readers join them to the text.
// A save writes only the chunks whose bytes are new and reuses the others by name, so adding a
// row writes about one chunk, whatever the length of the list. A chunk file, too, is never
// changed: new chunks are written under new names before the defaults file that names them
// replaces the old one, and the chunks only the old one named go after that, so a reader sees
// the old list or the new one whole.
//
// Writes stay in memory until synchronize(), which merges them over the file's current
// content and replaces the file atomically (0600 file, 0700 directories), so another process
// sees the new file at once and never half of one. Saves are serialized across processes by an
// advisory lock (flock) on the file's folder, held from the reload through the rename, so two
// writers never drop each other's keys. set()/remove() also schedule one such save on the main
// loop, so a value set without synchronize() still reaches the disk on the next turn of the
// loop (that save is not counted by synchronizeCount()).
//
// A save does not wait for the disk: the main loop's next turn hands the newest file, and the
// member files it wrote, to a flushing thread, once however many saves the turn made; that
// flushes these files and their folder, nothing else. An instance that goes away (at exit for
// the shared ones) flushes its last files itself. A power loss may lose the last
// writes, never the file as a whole. An instance not owned by a shared_ptr flushes only when
// it goes away.
//
// Reads reload the file whenever it changed on disk (inode, size or modification time), so a
// second process or a second instance sees every synchronised write; a file this instance has
// just written is not read back. A local write that is not saved yet wins over the file. A file
// that is refused (no regular file, past the bounds below, nested too deeply, not JSON, not an
// object, or naming a member file twice) is moved aside as "defaults.json.corrupt-<seconds>",
// one console line says so, and the store reads as empty. A member file that is no regular
// file or past its bound is moved aside likewise, and only its key reads as absent. No read
// waits: a FIFO at any of these files is refused, not opened for good (BoundedFile).
//
// Opening a store removes what killed writers left beside its file more than a minute ago:
// temporary files ("defaults.json.tmp.<pid>.<n>") and member files and chunks that no defaults
// file names.
//
// Thread-safe. Instances are shared: standard() and suite() return the same object for the
// same file for the life of the process.
class UserDefaults : public std::enable_shared_from_this<UserDefaults> {
 public:
  using Value = json::Value;

  // Longest member line kept in the defaults file itself.
  static constexpr std::size_t kSeparateBytes = 8192;
  // What a reader takes, so that a file another hand left can neither stall it nor fill its
  // memory: a file it parses as JSON whole (the defaults file, a member file) holds at most
  // kMaxJsonFileBytes; the defaults file and every member file and chunk it names, each
  // named once, at most kMaxStoreBytes. A save keeps within them: a value whose member file
  // would be larger, or a pieced text longer than kMaxPiecedBytes, is not stored.
  static constexpr std::size_t kMaxJsonFileBytes = std::size_t{1} << 20;
  static constexpr std::size_t kMaxStoreBytes = std::size_t{32} << 20;
  static constexpr std::size_t kMaxPiecedBytes = std::size_t{16} << 20;
  // Pieces a chunk file holds on average.
  static constexpr std::size_t kChunkPieces = 64;
  // The reserved member that names the member files; set() refuses it as a key.
  static const std::string kSeparateMembersKey;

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

  // A value that nests deeper than a defaults file allows (DefaultsFile::fitsAsMember) is not
  // stored; one console line says so.
  void set(std::string_view key, Value value);
  void remove(std::string_view key);
  // Stores the text the pieces make joined, as set(key, text) would; every reader reads that
  // text. A text longer than kSeparateBytes is kept in chunk files of whole pieces, so give
  // the pieces where a change is likely to fall between them (one row each): a save then
  // writes the chunks that hold changed pieces, not the whole text.
  void setPieces(std::string_view key, const std::vector<std::string_view>& pieces);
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
  static FileStamp stampOf(const struct stat& st);
  // Caller holds mutex_. `folderLocked`: the caller also holds the folder's lock.
  void reloadIfChangedLocked(bool folderLocked = false) const;
  // Moves the unreadable file `opened` describes aside, unless another file has replaced it.
  void moveAsideLocked(const struct stat& opened, const std::string& reason,
                       bool folderLocked) const;
  void forgetFileLocked() const;
  // One attempt of reloadIfChangedLocked; false when a member file the file names was gone
  // because another writer replaced the file meanwhile (the caller reads again).
  bool reloadOnceLocked(bool folderLocked) const;
  void removeStaleFilesLocked() const;
  bool saveLocked();
  // Hands the newest written file to the flushing thread.
  void flushLocked();
  // Saves the unsaved writes and flushes the newest file on the loop's next turn, once.
  void scheduleTurnWorkLocked();
  std::optional<Value> lookupLocked(std::string_view key) const;
  // The unsaved write of `key`, pieced ones included; nullopt for a removal.
  std::optional<Value> pendingValueLocked(const std::string& key,
                                          const std::optional<Value>& value) const;

  // A file holding a member, or a run of a pieced text: its name in the folder and where its
  // bytes are in the member's text.
  struct Chunk {
    std::string file;
    std::size_t offset = 0;
    std::size_t size = 0;
  };
  // A pieced text's bytes, and the Value of them once somebody reads it. The writer of a long
  // list seldom reads it back, and a Value holds a copy of the bytes: made on every save, that
  // copy was as costly as the save itself.
  struct PiecedText {
    std::shared_ptr<const std::string> bytes;
    mutable std::optional<Value> value;
    const Value& asValue() const;
  };
  // A member kept in files of its own: one file holding the value's compact JSON, or (pieced)
  // chunk files holding the text's bytes. `text` is those bytes (the compact JSON, or the whole
  // text), to tell whether a new value changes them; `text.value` is the member's value (made
  // on first read for a pieced text). These members are not in onDisk_.
  struct Separate {
    std::vector<Chunk> files;
    PiecedText text;
    bool pieced = false;
  };
  using SeparateMembers = std::map<std::string, Separate, std::less<>>;
  // A text given by setPieces() and not saved yet, and where each piece ends. A text longer
  // than kSeparateBytes has no Value in pending_ (a null stands in for it): reads take it from
  // here.
  struct PendingPieces {
    PiecedText text;
    std::vector<std::size_t> ends;
  };
  enum class MemberRead {
    Read,
    Gone,        // not there: another writer may have replaced the defaults file meanwhile
    Unreadable,  // not a member file of ours, not JSON, refused (moved aside)
    PastBound,   // the store with it would be larger than kMaxStoreBytes
  };
  // A member file's bytes, at most `maxBytes` (or `budget`, the room the store has left). A
  // file that is no regular file or past `maxBytes` is moved aside, and `problem` says why.
  static MemberRead readMemberFile(const std::filesystem::path& path, std::size_t maxBytes,
                                   std::size_t budget, std::string& bytes, std::string& problem);
  enum class SeparateRead {
    Read,
    Replaced,  // another writer replaced the defaults file meanwhile: the caller reads again
    Refused,   // the index names a file twice, or more than the store's bound
  };
  // Reads the member files `index` names into `object` (a member already in it wins) and
  // `separate`, reusing what separate_ already holds, within `budget` bytes. `opened` is the
  // defaults file they were read for; `refusal` says why it is refused.
  SeparateRead readSeparateLocked(const Value& index, const struct stat& opened, std::size_t budget,
                                  Value& object, SeparateMembers& separate,
                                  std::string& refusal) const;
  // Reads the member `named` (a member file's name, or the list of a pieced text's chunks),
  // taking what it holds from `budget`.
  MemberRead readMemberLocked(const std::string& key, const Value& named, std::size_t& budget,
                              Separate& member, std::string& problem) const;
  // Writes the chunks of `pieces` that no chunk of `separate`'s member `key` already holds and
  // makes `separate` name the new list; the chunk files it no longer names go to `replaced`.
  // Nullopt when a chunk cannot be written; otherwise whether the list changed.
  std::optional<bool> savePiecesLocked(const std::string& key, const PendingPieces& pieces,
                                       SeparateMembers& separate,
                                       std::vector<std::string>& replaced,
                                       std::vector<std::pair<std::filesystem::path, int>>& written);

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  mutable Value onDisk_ = Value::object();
  // onDisk_'s members as the file writes them, so a save renders only what it changes. The
  // members kept in files of their own are in neither, but in separate_.
  mutable DefaultsFile::Lines onDiskLines_;
  mutable SeparateMembers separate_;
  mutable bool staleFilesRemoved_ = false;
  mutable std::optional<FileStamp> stamp_;  // of the file content in onDisk_; nullopt: none
  mutable bool loaded_ = false;
  // The file last read or written stays open, so its inode cannot be reused by a later
  // replacement and a changed inode number always means a changed file; it is also the one a
  // flush makes durable.
  mutable int heldFd_ = -1;
  // Unsaved writes: key -> value, or nullopt for a removal.
  std::map<std::string, std::optional<Value>, std::less<>> pending_;
  // The pieces of the unsaved writes made by setPieces(), by key (each also in pending_).
  std::map<std::string, PendingPieces, std::less<>> pendingPieces_;
  bool needsFlush_ = false;  // a written file has not been flushed yet
  // Member files written since the last flush, with a descriptor each to flush them.
  std::vector<std::pair<std::filesystem::path, int>> unflushedMembers_;
  bool turnWorkScheduled_ = false;
  std::uint64_t synchronizeCount_ = 0;
};

}  // namespace corvane::foundation
