#include "platform/foundation/DefaultsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <set>

#include "platform/foundation/BoundedFile.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DefaultsMemberFiles.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/FileFlusher.h"
#include "platform/foundation/FolderLock.h"
#include "platform/foundation/Graphemes.h"
#include "platform/foundation/JsonLimits.h"
#include "platform/foundation/MainLoop.h"

namespace corvane::foundation {

namespace fs = std::filesystem;
using Files = DefaultsMemberFiles;

// A name no caller uses: it starts with a NUL.
const std::string DefaultsStore::kSeparateMembersKey = std::string(1, '\0') + "memberFiles";

const json::Value& PiecedText::asValue() const {
  if (!value) value.emplace(std::string_view(*bytes));
  return *value;
}

namespace {

// Writers come one after another, so a few attempts at reading are enough unless the folder is
// rewritten without pause.
constexpr int kReadAttempts = 8;

std::string compactJson(const json::Value& value) {
  return value.render({/*indent=*/-1, /*sortedKeys=*/true, /*lenient=*/true}).valueOr("null");
}

// The value's compact JSON in a member's line ("  <quoted name>: <value>").
std::string_view lineValue(std::string_view key, std::string_view line) {
  const std::size_t prefix = DefaultsFile::memberLine(key, json::Value()).size() - 4;  // "null"
  return line.substr(prefix);
}

// The reserved member's line, naming the member files of `members`.
template <class Members>
std::string indexLine(const Members& members) {
  json::Value index = json::Value::object();
  for (const auto& [key, member] : members) {
    if (!member.pieced) {
      index.set(key, member.chunks[0].file);
      continue;
    }
    json::Value names = json::Value::array();
    for (const auto& chunk : member.chunks) names.append(chunk.file);
    index.set(key, std::move(names));
  }
  return DefaultsFile::memberLine(DefaultsStore::kSeparateMembersKey, index);
}

}  // namespace

std::size_t DefaultsStore::Member::bytesSize() const {
  std::size_t size = 0;
  for (const Chunk& chunk : chunks) size += chunk.size;
  return size;
}

DefaultsStore::DefaultsStore(fs::path file) : file_(std::move(file)) {}

DefaultsStore::~DefaultsStore() {
  // Its last files are made durable before it goes.
  if (!needsFlush_) {
    for (const auto& [path, fd] : unflushedMembers_) ::close(fd);
    if (heldFd_ >= 0) ::close(heldFd_);
    return;
  }
  auto files = std::move(unflushedMembers_);
  if (heldFd_ >= 0) files.emplace_back(file_, heldFd_);
  FileFlusher::flushNow(files);
}

DefaultsStore::FileStamp DefaultsStore::stampOf(const struct stat& st) {
  return FileStamp{
      st.st_dev, st.st_ino, st.st_size,
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// ---- The index ----------------------------------------------------------------------------

void DefaultsStore::forgetFile() {
  inline_ = json::Value::object();
  lines_.clear();
  members_.clear();
  stamp_.reset();
  if (heldFd_ >= 0) FileFlusher::shared().close(heldFd_);
  heldFd_ = -1;
  loaded_ = true;
}

void DefaultsStore::reloadIfChanged(bool folderLocked) {
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    if (reloadOnce(folderLocked)) break;
  }
  if (!staleFilesRemoved_) {
    staleFilesRemoved_ = true;
    removeStaleFiles();
  }
}

bool DefaultsStore::replacedSinceRead() const {
  struct stat current {};
  if (::stat(file_.c_str(), &current) != 0) return stamp_.has_value();
  return !stamp_ || stamp_->device != current.st_dev || stamp_->inode != current.st_ino;
}

bool DefaultsStore::reloadOnce(bool folderLocked) {
  struct stat st {};
  if (::stat(file_.c_str(), &st) != 0) {
    // No file (yet, or removed): nothing is stored.
    if (!loaded_ || stamp_) forgetFile();
    return true;
  }
  if (loaded_ && stamp_ && *stamp_ == stampOf(st)) return true;

  // Read through one descriptor: the stamp and the bytes then belong to the same file even when
  // a writer replaces it meanwhile.
  BoundedFile opened = BoundedFile::open(file_, kMaxJsonFileBytes);
  auto bytes = opened.read();
  if (!bytes) {
    if (bytes.error().kind == ErrorKind::Refused) {
      refuseFile(opened.info(), bytes.error().message, folderLocked);
    }
    return true;
  }
  auto parsed = DefaultsFile::read(*bytes);
  if (!parsed.ok()) {
    refuseFile(opened.info(), parsed.error().message, folderLocked);
    return true;
  }
  json::Value object = std::move(parsed).value();
  const json::Value index = object[kSeparateMembersKey];
  object.remove(kSeparateMembersKey);
  if (auto repeated = Files::repeatedName(index)) {
    refuseFile(opened.info(), "its member index names " + *repeated + " more than once",
               folderLocked);
    return true;
  }

  // The member files are looked at, not read: their sizes keep the store within its bound.
  Members members;
  std::size_t total = bytes->size();
  for (const auto& key : index.keys()) {
    if (object.contains(key)) continue;  // a member written into the file itself wins
    const json::Value named = index[key];
    Member member;
    member.pieced = named.isArray();
    for (std::size_t i = 0, count = member.pieced ? named.size() : 1; i < count; ++i) {
      const json::Value name = member.pieced ? named[i] : named;
      member.chunks.push_back({name.isString() ? name.asText() : std::string(), 0, std::nullopt});
    }
    if (const auto known = members_.find(key);
        known != members_.end() && known->second.pieced == member.pieced &&
        known->second.chunks.size() == member.chunks.size()) {
      const bool same =
          std::equal(member.chunks.begin(), member.chunks.end(), known->second.chunks.begin(),
                     [](const Chunk& a, const Chunk& b) { return a.file == b.file; });
      if (same)
        member = known->second;  // what was read of it stays good: member files never change
    }
    for (Chunk& chunk : member.chunks) {
      struct stat info {};
      if (!Files::isMemberFile(file_, chunk.file)) continue;
      if (::stat((file_.parent_path() / chunk.file).c_str(), &info) != 0) {
        // A writer replaces the file and then removes the member files the old one named: when
        // that is why it is gone, the new file is read instead.
        struct stat now {};
        if (::stat(file_.c_str(), &now) == 0 &&
            (now.st_dev != opened.info().st_dev || now.st_ino != opened.info().st_ino)) {
          return false;
        }
        continue;
      }
      const std::size_t size = S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : 0;
      // A chunk read before keeps the size of the text read from it (and digested).
      if (!chunk.digest) chunk.size = size;
      total += size;
    }
    members.emplace(key, std::move(member));
  }
  if (total > kMaxStoreBytes) {
    refuseFile(opened.info(),
               "larger than " + std::to_string(kMaxStoreBytes) + " bytes with its member files",
               folderLocked);
    return true;
  }
  for (auto& [key, member] : members) member.room = kMaxStoreBytes - (total - member.bytesSize());
  inline_ = std::move(object);
  lines_ = DefaultsFile::memberLines(inline_);
  members_ = std::move(members);
  stamp_ = stampOf(opened.info());
  loaded_ = true;
  if (heldFd_ >= 0) FileFlusher::shared().close(heldFd_);
  heldFd_ = opened.release();
  return true;
}

// Keeping an unreadable file in place would crash or empty the store on every launch, and the
// next save would destroy it; aside, it stays for whoever wants to look at it.
void DefaultsStore::refuseFile(const struct stat& opened, const std::string& reason,
                               bool folderLocked) {
  // Under the folder's lock no writer replaces the file between the check and the move. A reader
  // does not wait for it: when a writer holds it, the file stays, read as empty until it changes.
  std::optional<FolderLock> lock;
  if (!folderLocked) {
    lock.emplace(file_.parent_path(), FolderLock::kNoWait, FolderLock::ThisProcess::tryOnly);
  }
  const std::string moved = !lock || lock->held()
                                ? BoundedFile::moveAside(file_, opened, MainLoop::main().now())
                                : std::string();
  Console::print("UserDefaults: " + file_.filename().string() + " could not be read (" + reason +
                 ")" + moved + ", starting empty");
  forgetFile();
  stamp_ = stampOf(opened);
}

void DefaultsStore::removeStaleFiles() {
  DeviceDirectory::removeStaleTemporaries(file_);
  // Member files no defaults file names: their writer died before its defaults file was in
  // place, or after it but before it removed the ones it replaced.
  std::set<std::string, std::less<>> named;
  for (const auto& [key, member] : members_) {
    for (const Chunk& chunk : member.chunks) named.insert(chunk.file);
  }
  std::error_code ec;
  fs::directory_iterator entries(file_.parent_path(), ec);
  if (ec) return;
  const auto minuteAgo = fs::file_time_type::clock::now() - std::chrono::minutes(1);
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (!Files::isMemberFile(file_, name) || named.contains(name)) continue;
    const auto changed = entry.last_write_time(ec);
    if (!ec && changed < minuteAgo) ::unlink(entry.path().c_str());
  }
}

// ---- Reading by key ------------------------------------------------------------------------

DefaultsStore::Read DefaultsStore::readFile(const std::string& name, std::size_t maxBytes,
                                            std::string& bytes, std::string& problem) {
  ++memberFileReads_;
  BoundedFile file = BoundedFile::open(file_.parent_path() / name, maxBytes);
  auto read = file.read();
  if (read) {
    bytes = std::move(read).value();
    return Read::read;
  }
  if (read.error().kind == ErrorKind::NotFound) return Read::gone;
  problem = read.error().message;
  // No file a writer makes (a FIFO, a device, one past a member's bound): aside, it costs the
  // next start nothing.
  if (read.error().kind == ErrorKind::Refused) problem += file.moveAside(MainLoop::main().now());
  return Read::unreadable;
}

DefaultsStore::Read DefaultsStore::readMember(Member& member, std::string& problem) {
  for (const Chunk& chunk : member.chunks) {
    if (!Files::isMemberFile(file_, chunk.file)) return Read::unreadable;
  }
  if (member.chunks.empty()) return Read::unreadable;
  if (!member.pieced) {
    std::string bytes;
    const Read read =
        readFile(member.chunks[0].file, std::min(kMaxJsonFileBytes, member.room), bytes, problem);
    if (read != Read::read) return read;
    // A member's value may nest one level less than the file that would hold it.
    if (!JsonLimits::depthOnly(DefaultsFile::kMaxDepth - 1).check(bytes)) return Read::unreadable;
    auto parsed = json::tryParse(bytes);
    if (!parsed.ok()) return Read::unreadable;
    member.chunks[0].size = bytes.size();
    member.chunks[0].digest = Files::digest(bytes);
    member.value = std::make_shared<const json::Value>(std::move(parsed).value());
    member.bytes = std::make_shared<const std::string>(std::move(bytes));
    return Read::read;
  }
  // A pieced text: its chunks joined, each read as text (bytes that are not UTF-8 read as
  // U+FFFD, as in any stored string).
  std::string text;
  std::size_t room = member.room;
  for (Chunk& chunk : member.chunks) {
    std::string bytes;
    const Read read = readFile(chunk.file, room, bytes, problem);
    if (read != Read::read) return read;
    room -= bytes.size();
    mendUtf8(bytes);
    chunk.size = bytes.size();
    chunk.digest = Files::digest(bytes);
    text += bytes;
  }
  auto bytes = std::make_shared<const std::string>(std::move(text));
  member.value = std::make_shared<const json::Value>(std::string_view(*bytes));
  member.bytes = std::move(bytes);
  return Read::read;
}

void DefaultsStore::giveUp(std::string_view key, Member& member, const std::string& problem) {
  // The file names a member file that is not there or cannot be read (a crash took it, or
  // someone else's hand): the key reads as absent rather than the whole store.
  Console::print("UserDefaults: the value of " + std::string(key) + " in " +
                 file_.filename().string() + " could not be read from " +
                 (member.pieced ? std::string("its chunk files") : member.chunks[0].file) +
                 (problem.empty() ? "" : " (" + problem + ")") + "; it reads as absent");
  member.unreadable = true;
}

const DefaultsStore::Member* DefaultsStore::loadedMember(std::string_view key, bool folderLocked) {
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    const auto found = members_.find(key);
    if (found == members_.end()) return nullptr;
    Member& member = found->second;
    if (member.unreadable) return nullptr;
    if (member.value) return &member;
    std::string problem;
    const Read read = readMember(member, problem);
    if (read == Read::read) return &member;
    if (read == Read::gone && replacedSinceRead()) {
      // Another writer replaced the file and removed what the old one named: read the new one.
      reloadIfChanged(folderLocked);
      continue;
    }
    giveUp(found->first, member, problem);
    return nullptr;
  }
  return nullptr;
}

std::optional<json::Value> DefaultsStore::value(std::string_view key) {
  reloadIfChanged();
  if (inline_.contains(key)) return inline_[key];
  const Member* member = loadedMember(key);
  if (!member) return std::nullopt;
  return *member->value;
}

json::Value DefaultsStore::all() {
  reloadIfChanged();
  std::vector<std::string> keys;
  for (const auto& [key, member] : members_) keys.push_back(key);
  json::Value all = inline_;
  for (const auto& key : keys) {
    if (const Member* member = loadedMember(key)) all.set(key, *member->value);
  }
  return all;
}

std::optional<std::vector<std::string>> DefaultsStore::readTextRuns(
    std::string_view key, const std::function<bool(std::string_view name)>& want,
    const std::function<void(std::string_view name, std::string_view bytes)>& visit) {
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    reloadIfChanged();
    if (inline_.contains(key)) {
      const json::Value value = inline_[key];
      if (!value.isString()) return std::nullopt;
      if (want("")) visit("", value.asText());
      return std::vector<std::string>{""};
    }
    const auto found = members_.find(key);
    if (found == members_.end()) return std::nullopt;
    Member& member = found->second;
    std::vector<std::string> names;
    if (!member.pieced || member.bytes || member.unreadable) {
      // What is read whole anyway, or held already.
      const Member* loaded = loadedMember(key);
      if (!loaded || !loaded->value->isString()) return std::nullopt;
      const std::string text = loaded->pieced ? std::string() : loaded->value->asText();
      std::size_t offset = 0;
      for (const Chunk& chunk : loaded->chunks) {
        names.push_back(chunk.file);
        if (want(chunk.file)) {
          visit(chunk.file, loaded->pieced
                                ? std::string_view(*loaded->bytes).substr(offset, chunk.size)
                                : std::string_view(text));
        }
        offset += chunk.size;
      }
      return names;
    }
    for (const Chunk& chunk : member.chunks) names.push_back(chunk.file);
    // Chunk by chunk, each let go before the next is read: a reader of one row of a long list
    // holds one chunk of it at a time.
    std::string problem;
    Read read = Read::read;
    for (const Chunk& chunk : member.chunks) {
      if (!Files::isMemberFile(file_, chunk.file)) {
        read = Read::unreadable;
        break;
      }
      if (!want(chunk.file)) continue;
      std::string bytes;
      read = readFile(chunk.file, member.room, bytes, problem);
      if (read != Read::read) break;
      mendUtf8(bytes);
      visit(chunk.file, bytes);
    }
    if (read == Read::read) return names;
    if (read != Read::gone || !replacedSinceRead()) {
      giveUp(found->first, member, problem);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// ---- Saving --------------------------------------------------------------------------------

bool DefaultsStore::learnDigests(Member& member) {
  for (Chunk& chunk : member.chunks) {
    if (chunk.digest) continue;
    if (!Files::isMemberFile(file_, chunk.file)) return false;
    std::string bytes;
    std::string problem;
    if (readFile(chunk.file, kMaxStoreBytes, bytes, problem) != Read::read) return false;
    mendUtf8(bytes);
    chunk.size = bytes.size();
    chunk.digest = Files::digest(bytes);
  }
  return true;
}

std::optional<DefaultsStore::Member> DefaultsStore::saveMemberFile(
    std::shared_ptr<const std::string> bytes, std::vector<std::pair<fs::path, int>>& written) {
  std::string name;
  const int fd = Files::write(file_, *bytes, name);
  if (fd < 0) return std::nullopt;
  written.emplace_back(file_.parent_path() / name, fd);
  Member member;
  member.chunks.push_back({name, bytes->size(), Files::digest(*bytes)});
  member.bytes = std::move(bytes);
  return member;
}

std::optional<DefaultsStore::Member> DefaultsStore::savePieces(
    const PiecedText& text, Member* old, std::vector<std::pair<fs::path, int>>& written) {
  const std::string_view bytes = *text.bytes;
  Member next;
  next.pieced = true;
  // The chunks the old and the new text begin with alike are kept as they are: a list that grows
  // at its end (a city added) is cut again only after them. Past them, a chunk of the new text
  // whose bytes an old chunk holds keeps that chunk's file.
  std::size_t from = 0;
  std::map<std::pair<std::size_t, std::uint64_t>, const Chunk*> onDisk;
  if (old) {
    bool alike = true;
    std::size_t offset = 0;
    for (std::size_t i = 0; i < old->chunks.size(); ++i) {
      const Chunk& chunk = old->chunks[i];
      const std::size_t end = offset + chunk.size;
      // The old text's last chunk ended with the text, not where the pieces end a chunk: after
      // it the new text's chunks are cut again, or every append would leave a small one behind.
      // A chunk kept ends where a piece of the new text ends, so that every chunk holds whole
      // pieces, as readers of the runs rely on.
      const bool last = i + 1 == old->chunks.size();
      alike = alike && end <= bytes.size() && (!last || end == bytes.size()) &&
              std::binary_search(text.ends.begin(), text.ends.end(), end) &&
              Files::digest(bytes.substr(offset, chunk.size)) == chunk.digest;
      if (alike) {
        next.chunks.push_back(chunk);
        from = end;
      } else {
        onDisk.emplace(std::make_pair(chunk.size, *chunk.digest), &chunk);
      }
      offset = end;
    }
  }
  for (const auto& span : Files::chunks(bytes, text.ends, from)) {
    const std::string_view piece = bytes.substr(span.offset, span.size);
    const std::uint64_t digest = Files::digest(piece);
    // Each old chunk at most once: a file named twice would have readers refuse the store.
    if (auto found = onDisk.find({span.size, digest}); found != onDisk.end()) {
      next.chunks.push_back(*found->second);
      onDisk.erase(found);
      continue;
    }
    std::string mended(piece);
    mendUtf8(mended);
    std::string name;
    const int fd = Files::write(file_, mended, name);
    if (fd < 0) return std::nullopt;
    written.emplace_back(file_.parent_path() / name, fd);
    next.chunks.push_back({name, mended.size(), Files::digest(mended)});
  }
  return next;
}

std::size_t DefaultsStore::Draft::fileBytes() const {
  std::size_t size = 4;
  for (const auto& [key, line] : lines) size += line.size() + 2;
  if (!members.empty()) size += indexLine(members).size() + 2;
  return size;
}

void DefaultsStore::Draft::undo() {
  for (const auto& [path, fd] : written) {
    ::close(fd);
    ::unlink(path.c_str());
  }
  written.clear();
}

bool DefaultsStore::storedAs(Draft& draft, std::string_view key, std::string_view bytes) {
  const auto found = draft.members.find(key);
  if (found == draft.members.end() || found->second.pieced) return false;
  Member& member = found->second;
  if (!member.bytes) {
    if (member.chunks[0].size != bytes.size()) return false;
    std::string stored;
    std::string problem;
    if (!Files::isMemberFile(file_, member.chunks[0].file) ||
        readFile(member.chunks[0].file, kMaxJsonFileBytes, stored, problem) != Read::read) {
      return false;
    }
    member.bytes = std::make_shared<const std::string>(std::move(stored));
  }
  return *member.bytes == bytes;
}

bool DefaultsStore::draftWrite(Draft& draft, const std::string& key, const DefaultsWrite& write,
                               std::vector<std::string>& refused) {
  if (write.isRemoval()) {
    draft.changed = draft.lines.erase(key) > 0 || draft.changed;
    draft.changed = draft.members.erase(key) > 0 || draft.changed;
    return true;
  }
  if (write.pieces && write.pieces->bytes->size() > kSeparateBytes) {
    draft.changed = draft.lines.erase(key) > 0 || draft.changed;
    const auto found = draft.members.find(key);
    const auto known = [](const Chunk& chunk) { return chunk.digest.has_value(); };
    Member* old =
        found != draft.members.end() && found->second.pieced &&
                std::all_of(found->second.chunks.begin(), found->second.chunks.end(), known)
            ? &found->second
            : nullptr;
    auto next = savePieces(*write.pieces, old, draft.written);
    if (!next) return false;
    const bool same =
        old &&
        std::equal(next->chunks.begin(), next->chunks.end(), old->chunks.begin(), old->chunks.end(),
                   [](const Chunk& a, const Chunk& b) { return a.file == b.file; });
    draft.changed = !same || draft.changed;
    draft.members.insert_or_assign(key, std::move(*next));
    return true;
  }
  const json::Value& value = write.pieces ? write.pieces->asValue() : *write.value;
  // A text past the bound goes to a file of its own however it escapes: rendering its line
  // would only measure it, at the cost of escaping it once more.
  const bool longText = value.isString() && value.asText().size() > kSeparateBytes;
  std::string line = longText ? std::string() : DefaultsFile::memberLine(key, value);
  if (!longText && line.size() <= kSeparateBytes) {
    if (storedAs(draft, key, lineValue(key, line))) return true;  // moved out of a full file
    draft.changed = draft.members.erase(key) > 0 || draft.changed;
    auto found = draft.lines.find(key);
    if (found == draft.lines.end() || found->second != line) {
      draft.lines.insert_or_assign(key, std::move(line));
      draft.changed = true;
    }
    draft.inlineValues.insert_or_assign(key, value);
    return true;
  }
  auto text = std::make_shared<const std::string>(longText ? compactJson(value)
                                                           : std::string(lineValue(key, line)));
  if (text->size() > kMaxJsonFileBytes) {
    // Readers would refuse it: it stays out, and the stored value stays.
    Console::print("UserDefaults: the value for " + key + " is larger than " +
                   std::to_string(kMaxJsonFileBytes) + " bytes; it is not stored");
    refused.push_back(key);
    return true;
  }
  draft.changed = draft.lines.erase(key) > 0 || draft.changed;
  if (storedAs(draft, key, *text)) return true;
  auto member = saveMemberFile(std::move(text), draft.written);
  if (!member) return false;
  member->value = std::make_shared<const json::Value>(value);
  draft.members.insert_or_assign(key, std::move(*member));
  draft.changed = true;
  return true;
}

bool DefaultsStore::spillToFit(Draft& draft) {
  // A line costs kSeparateBytes at most, so only a store of hundreds of keys needs it.
  while (draft.fileBytes() > kMaxJsonFileBytes && !draft.lines.empty()) {
    const auto largest = std::max_element(
        draft.lines.begin(), draft.lines.end(),
        [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
    // A line no longer than its entry in the index would not make the file smaller.
    if (largest->second.size() <= 2 * largest->first.size() + 64) break;
    auto member = saveMemberFile(
        std::make_shared<const std::string>(lineValue(largest->first, largest->second)),
        draft.written);
    if (!member) return false;
    const auto value = draft.inlineValues.find(largest->first);
    member->value = std::make_shared<const json::Value>(
        value != draft.inlineValues.end() ? value->second : inline_[largest->first]);
    draft.members.insert_or_assign(largest->first, std::move(*member));
    draft.lines.erase(largest);
  }
  return true;
}

DefaultsStore::Saved DefaultsStore::save(const DefaultsWrites& writes,
                                         std::vector<std::string>& refused) {
  // Merged over what is on disk now, under the folder's lock, so keys other processes wrote
  // meanwhile survive and none of them can write between this read and the rename.
  reloadIfChanged(/*folderLocked=*/true);
  // What a new list can keep of the old one is known by the old chunks' digests, learned once
  // (reading them one at a time) and kept, also when this save changes nothing.
  for (const auto& [key, write] : writes) {
    const auto found = members_.find(key);
    if (write.pieces && found != members_.end() && found->second.pieced) {
      (void)learnDigests(found->second);
    }
  }
  Draft draft{lines_, members_, {}, {}, false};
  for (const auto& [key, write] : writes) {
    if (!draftWrite(draft, key, write, refused)) {
      draft.undo();
      return Saved::failed;
    }
  }
  if (!draft.changed) return Saved::written;  // rewriting the file would show others nothing new
  // The defaults file stays within what its reader takes: its largest members go to files of
  // their own until it does.
  if (!spillToFit(draft)) {
    draft.undo();
    return Saved::failed;
  }
  const std::size_t size = draft.fileBytes();
  std::size_t total = size;
  for (const auto& [key, member] : draft.members) total += member.bytesSize();
  if (size > kMaxJsonFileBytes || total > kMaxStoreBytes) {
    Console::print(
        "UserDefaults: the save of " + file_.filename().string() +
        " is refused: it would hold more than " +
        std::to_string(size > kMaxJsonFileBytes ? kMaxJsonFileBytes : kMaxStoreBytes) +
        (size > kMaxJsonFileBytes ? " bytes in the file itself" : " bytes with its member files") +
        ", more than its readers take; the stored values stay");
    draft.undo();
    return Saved::refused;
  }
  DefaultsFile::Lines fileLines = draft.lines;
  if (!draft.members.empty()) fileLines.emplace(kSeparateMembersKey, indexLine(draft.members));
  const int fd = Files::replace(file_, DefaultsFile::assemble(fileLines));
  if (fd < 0) {
    draft.undo();
    return Saved::failed;
  }
  commit(draft, writes, refused, fd, total);
  return Saved::written;
}

void DefaultsStore::commit(Draft& draft, const DefaultsWrites& writes,
                           const std::vector<std::string>& refused, int fd, std::size_t total) {
  // Nobody reads the member files the new file no longer names but a reader of the file just
  // replaced, who reads again when it finds one gone.
  std::set<std::string, std::less<>> named;
  for (const auto& [key, member] : draft.members) {
    for (const Chunk& chunk : member.chunks) named.insert(chunk.file);
  }
  for (const auto& [key, member] : members_) {
    for (const Chunk& chunk : member.chunks) {
      if (!named.contains(chunk.file) && Files::isMemberFile(file_, chunk.file)) {
        ::unlink((file_.parent_path() / chunk.file).c_str());
      }
    }
  }
  // The file just written is what the store now holds: no need to read it back. Applied in
  // place rather than to a copy: a copy of the store would cost as much as the values it holds.
  struct stat info {};
  if (::fstat(fd, &info) == 0) {
    stamp_ = stampOf(info);
  } else {
    stamp_.reset();  // the next read reloads
  }
  for (const auto& [key, write] : writes) {
    if (std::find(refused.begin(), refused.end(), key) == refused.end()) inline_.remove(key);
  }
  for (auto& [key, value] : draft.inlineValues) {
    if (draft.lines.contains(key)) inline_.set(key, std::move(value));
  }
  for (const auto& [key, member] : draft.members) inline_.remove(key);
  for (auto& [key, member] : draft.members) {
    member.room = kMaxStoreBytes - (total - member.bytesSize());
    // A long list's bytes stay with the caller; read again here only if asked for.
    if (member.pieced) {
      member.bytes.reset();
      member.value.reset();
    }
  }
  lines_ = std::move(draft.lines);
  members_ = std::move(draft.members);
  loaded_ = true;
  if (heldFd_ >= 0) FileFlusher::shared().close(heldFd_);
  heldFd_ = fd;
  for (auto& member : draft.written) unflushedMembers_.push_back(std::move(member));
  needsFlush_ = true;
}

void DefaultsStore::flush() {
  if (!needsFlush_) return;
  needsFlush_ = false;
  for (const auto& [path, fd] : unflushedMembers_) FileFlusher::shared().flush(path, fd);
  unflushedMembers_.clear();
  if (heldFd_ < 0) return;
  // A descriptor of its own: heldFd_ may be closed by the next save while the flush waits.
  const int fd = ::fcntl(heldFd_, F_DUPFD_CLOEXEC, 0);
  if (fd >= 0) FileFlusher::shared().flush(file_, fd);
}

}  // namespace corvane::foundation
