#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/DefaultsFile.h"
#include "platform/json/Value.h"

namespace corvane::foundation {

// A text given in pieces (UserDefaults::setPieces): its bytes, where each piece ends, and its
// Value once somebody reads it. The writer of a long list seldom reads it back, and a Value
// holds a copy of the bytes: made on every save, that copy was as costly as the save itself.
struct PiecedText {
  std::shared_ptr<const std::string> bytes;
  std::vector<std::size_t> ends;
  mutable std::optional<json::Value> value;
  const json::Value& asValue() const;
};

// An unsaved write of one key: a value, a text in pieces, or a removal (neither).
struct DefaultsWrite {
  std::optional<json::Value> value;
  std::shared_ptr<const PiecedText> pieces;
  bool isRemoval() const { return !value && !pieces; }
};
using DefaultsWrites = std::map<std::string, DefaultsWrite, std::less<>>;

// The files of one defaults store: the defaults file, whose form is DefaultsFile's, and the
// member files beside it (DefaultsMemberFiles). The layer under UserDefaults, which keeps the
// unsaved writes, the lock between its threads and the one between processes.
//
// A member whose line would be longer than kSeparateBytes (the saved-city list) lives in a
// member file holding the value's compact JSON, and so do the largest others when the defaults
// file would be past kMaxJsonFileBytes with them (many keys of a few kilobytes): the file then
// stays readable by its own reader. The defaults file names them in a reserved member
// (kSeparateMembersKey: {"<key>": "<member file name>"}). A member file is never changed: a new
// value is a new file, named by the next defaults file, and the old one goes once that file is
// in place. So a save writes the small members and the large ones that changed: its cost follows
// what changed, not what the store holds. A member written into the defaults file itself (by
// hand, or by a script) wins over a member file of the same key.
//
// A long text given in pieces is kept in chunk files instead: member files of the same name
// form, each holding a run of whole pieces as raw bytes. The reserved member names them in order
// ({"<key>": ["<chunk>", ...]}) and readers join them to the text. A save writes only the chunks
// whose bytes are new and keeps the others by name, so adding a row writes about one chunk,
// whatever the length of the list. New chunks are written before the defaults file that names
// them replaces the old one, and the chunks only the old one named go after that, so a reader
// sees the old list or the new one whole.
//
// Reading is by key. Opening reads the defaults file, which is the index: its own members, and
// the names (and sizes, from the folder) of the member files. A member file is read when its key
// is first asked for, and only then; so a reader of a few small keys never reads the saved-city
// list beside them. Each read first looks whether the defaults file changed on disk (inode, size
// or modification time) and reads the index again if so; members whose files are the same keep
// what was read of them. A file this store has just written is not read back.
//
// Bounds, so that a file another hand left can neither stall a reader nor fill its memory: the
// defaults file and a member file holding JSON are read whole up to kMaxJsonFileBytes; the
// defaults file with every file it names (each named once) holds at most kMaxStoreBytes. A
// defaults file that is refused (no regular file, past the bounds, nested too deeply, not JSON,
// not an object, naming a member file twice, or past the store's bound with its member files) is
// moved aside as "defaults.json.corrupt-<seconds>", one console line says so, and the store
// reads as empty. A member file that is no regular file or past its bound is moved aside
// likewise when its key is read, and only that key reads as absent. No read waits: a FIFO at any
// of these files is refused, not opened for good (BoundedFile). A save keeps within the same
// bounds: a value or a store its readers would refuse is not written.
//
// Opening a store removes what killed writers left beside its file more than a minute ago:
// temporary files ("defaults.json.tmp.<pid>.<n>") and member files that no defaults file names.
//
// A save does not wait for the disk: flush() hands the newest file, and the member files written
// since the last flush, to the flushing thread (FileFlusher). The store flushes its last files
// itself when it goes away.
//
// Not thread-safe: its owner serializes every call.
class DefaultsStore {
 public:
  // Longest member line kept in the defaults file itself.
  static constexpr std::size_t kSeparateBytes = 8192;
  static constexpr std::size_t kMaxJsonFileBytes = std::size_t{1} << 20;
  static constexpr std::size_t kMaxStoreBytes = std::size_t{32} << 20;
  // The reserved member that names the member files; no key may be stored under it.
  static const std::string kSeparateMembersKey;

  explicit DefaultsStore(std::filesystem::path file);
  ~DefaultsStore();
  DefaultsStore(const DefaultsStore&) = delete;
  DefaultsStore& operator=(const DefaultsStore&) = delete;

  const std::filesystem::path& file() const { return file_; }

  // The stored value of `key`, or nullopt when it is absent or cannot be read.
  std::optional<json::Value> value(std::string_view key);
  // Every key and value.
  json::Value all();
  // The text stored under `key` in the runs it is kept in (see UserDefaults::readTextRuns): the
  // names of the runs in order, or nullopt when the key is absent or no text.
  std::optional<std::vector<std::string>> readTextRuns(
      std::string_view key, const std::function<bool(std::string_view name)>& want,
      const std::function<void(std::string_view name, std::string_view bytes)>& visit);

  // Saves `writes` over what the file holds now. The caller holds the folder's lock
  // (FolderLock), so no other writer can come between the read and the rename.
  enum class Saved {
    written,  // the file holds the writes (also when it held them already)
    refused,  // readers would refuse what the save would write: nothing of it was written,
              // and one console line said why
    failed,   // a file could not be written; nothing changed
  };
  // Keys whose value alone readers would refuse (a member file past its bound) are left out of
  // the save, with a line each, and put in `refused`; the rest is saved.
  Saved save(const DefaultsWrites& writes, std::vector<std::string>& refused);
  // Hands what the saves since the last call wrote to the flushing thread.
  void flush();
  bool needsFlush() const { return needsFlush_; }

  // How many member files (chunks included) this store has read (tests).
  std::uint64_t memberFileReads() const { return memberFileReads_; }

 private:
  struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    std::int64_t mtimeNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
  };
  static FileStamp stampOf(const struct stat& st);

  // A member file, or one chunk of a pieced text. `size` is what the folder said at the index's
  // reading, or what was written; `digest` is known once its bytes were read or written.
  struct Chunk {
    std::string file;
    std::size_t size = 0;
    std::optional<std::uint64_t> digest;
  };
  // A member kept in files of its own, and what has been read of it.
  struct Member {
    std::vector<Chunk> chunks;
    bool pieced = false;
    // What the store's bound leaves for reading it.
    std::size_t room = 0;
    // Its bytes once read (the compact JSON, or the joined text) and its value; a pieced text's
    // bytes are let go after a save, and read again when asked for.
    std::shared_ptr<const std::string> bytes;
    std::shared_ptr<const json::Value> value;
    bool unreadable = false;  // read and refused, with a line: reads as absent
    std::size_t bytesSize() const;
  };
  using Members = std::map<std::string, Member, std::less<>>;

  enum class Read {
    read,
    gone,        // not there: another writer may have replaced the defaults file meanwhile
    unreadable,  // not a member file of ours, not JSON, refused (moved aside)
  };

  // Reads the index again when the file changed; a few attempts when a writer replaces the file
  // meanwhile. `folderLocked`: the caller holds the folder's lock.
  void reloadIfChanged(bool folderLocked = false);
  // One attempt; false when the file was replaced while its member files were looked at.
  bool reloadOnce(bool folderLocked);
  void forgetFile();
  void refuseFile(const struct stat& opened, const std::string& reason, bool folderLocked);
  void removeStaleFiles();
  // Whether the defaults file on disk is no longer the one the index was read from.
  bool replacedSinceRead() const;

  // The member of `key` with its bytes and value read; nullptr when it is absent or unreadable.
  const Member* loadedMember(std::string_view key, bool folderLocked = false);
  Read readMember(Member& member, std::string& problem);
  // Prints why `key` reads as absent, once.
  void giveUp(std::string_view key, Member& member, const std::string& problem);
  // One file's bytes within `maxBytes`; a file that is no regular file or past them is moved
  // aside, and `problem` says why.
  Read readFile(const std::string& name, std::size_t maxBytes, std::string& bytes,
                std::string& problem);
  // Learns the digests of a pieced member's chunks, reading those not known; false when one
  // cannot be read.
  bool learnDigests(Member& member);

  // Saving. What a save will write, made from what the store holds and the writes: the file's
  // lines, the members in files of their own, the values written into the file now, and the
  // member files written so far (with a descriptor each), which undo() removes.
  struct Draft {
    DefaultsFile::Lines lines;
    Members members;
    std::map<std::string, json::Value, std::less<>> inlineValues;
    std::vector<std::pair<std::filesystem::path, int>> written;
    bool changed = false;
    // The size of the defaults file the draft makes.
    std::size_t fileBytes() const;
    void undo();
  };
  // Puts one write in the draft; false when a member file cannot be written. A value readers
  // would refuse is left out, with a line, and its key put in `refused`.
  bool draftWrite(Draft& draft, const std::string& key, const DefaultsWrite& write,
                  std::vector<std::string>& refused);
  // Whether `key` is in a member file of its own holding `bytes` already, which it then keeps.
  bool storedAs(Draft& draft, std::string_view key, std::string_view bytes);
  // Moves the largest members of the defaults file to files of their own until it is within its
  // bound (or nothing more would make it smaller); false when a file cannot be written.
  bool spillToFit(Draft& draft);
  // Takes the draft as what the store holds, its file `fd` written; the store holds `total`
  // bytes with its member files.
  void commit(Draft& draft, const DefaultsWrites& writes, const std::vector<std::string>& refused,
              int fd, std::size_t total);
  // The pieces of `text` in chunk files, keeping `old`'s chunks whose bytes are the same.
  // Nullopt when a chunk cannot be written.
  std::optional<Member> savePieces(const PiecedText& text, Member* old,
                                   std::vector<std::pair<std::filesystem::path, int>>& written);
  // Writes `bytes` as a member file holding one value.
  std::optional<Member> saveMemberFile(std::shared_ptr<const std::string> bytes,
                                       std::vector<std::pair<std::filesystem::path, int>>& written);

  std::filesystem::path file_;
  // The defaults file's own members, as values and as the lines the file writes them in, so a
  // save renders only what it changes; the members in files of their own are in neither.
  json::Value inline_ = json::Value::object();
  DefaultsFile::Lines lines_;
  Members members_;
  std::optional<FileStamp> stamp_;
  bool loaded_ = false;
  bool staleFilesRemoved_ = false;
  // The file last read or written stays open, so its inode cannot be reused by a later
  // replacement and a changed inode number always means a changed file; it is also the one a
  // flush makes durable.
  int heldFd_ = -1;
  bool needsFlush_ = false;
  std::vector<std::pair<std::filesystem::path, int>> unflushedMembers_;
  std::uint64_t memberFileReads_ = 0;
};

}  // namespace corvane::foundation
