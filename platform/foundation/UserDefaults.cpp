#include "platform/foundation/UserDefaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <random>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/foundation/BoundedFile.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DefaultsFile.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/FileFlusher.h"
#include "platform/foundation/FolderLock.h"
#include "platform/foundation/Graphemes.h"
#include "platform/foundation/JsonLimits.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SingletonRegistry.h"

namespace corvane::foundation {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "defaults.json";
constexpr std::string_view kMemberInfix = ".member-";

struct DefaultsRegistry {
  std::mutex mutex;
  std::map<fs::path, std::shared_ptr<UserDefaults>> instances;
  bool suitesUnavailable = false;
};

DefaultsRegistry& defaultsRegistry() {
  static DefaultsRegistry r;
  return r;
}

bool isSinglePathComponent(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Writes `bytes` to a new file beside `file` and renames it over `file`. Returns the new
// file's descriptor (open for a later flush), or -1 with nothing left behind.
int replaceFile(const fs::path& file, std::string_view bytes) {
  static std::atomic<unsigned> counter{0};
  fs::path temp = file;
  temp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
  const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (!writeAll(fd, bytes) || ::rename(temp.c_str(), file.c_str()) != 0) {
    ::close(fd);
    ::unlink(temp.c_str());
    return -1;
  }
  return fd;
}

// Writes a member file beside `file` under a new name, which it returns with a descriptor
// of the file (open for a later flush); -1 with nothing left behind. The name is taken by an
// empty file first and the content renamed over it: a rename that replaces a file is what
// makes the file system write the new content before the rename, as for the defaults file, so
// a crash cannot leave a defaults file that names an empty member file.
int writeMemberFile(const fs::path& file, std::string_view bytes, std::string& name) {
  static std::mt19937_64 generator{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
  static std::mutex generatorMutex;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::uint64_t id = 0;
    {
      std::lock_guard lock(generatorMutex);
      id = generator();
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(id));
    name = file.filename().string() + std::string(kMemberInfix) + hex;
    const fs::path path = file.parent_path() / name;
    const int placeholder = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (placeholder < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    ::close(placeholder);
    const int fd = replaceFile(path, bytes);
    if (fd < 0) ::unlink(path.c_str());
    return fd;
  }
  return -1;
}

// Whether `name` may be a member file of `file`: ours by name, in the same folder.
bool isMemberFileName(const fs::path& file, std::string_view name) {
  const std::string prefix = file.filename().string() + std::string(kMemberInfix);
  return name.size() == prefix.size() + 16 && name.substr(0, prefix.size()) == prefix &&
         name.substr(prefix.size()).find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The first member file `index` names more than once, if any. A writer names each file once;
// taken as it stands, a name repeated would have readers join one file's bytes over and over.
std::optional<std::string> repeatedMemberFile(const json::Value& index) {
  std::set<std::string, std::less<>> names;
  for (const auto& key : index.keys()) {
    const json::Value named = index[key];
    const std::size_t count = named.isArray() ? named.size() : 1;
    for (std::size_t i = 0; i < count; ++i) {
      const json::Value name = named.isArray() ? named[i] : named;
      if (name.isString() && !names.insert(name.asText()).second) return name.asText();
    }
  }
  return std::nullopt;
}

// Where a pieced text's chunks end. A chunk ends after a piece whose sample hashes to a
// multiple of kChunkPieces, once it holds kMinChunkBytes: the decision depends on that piece
// alone, so after an insertion or a removal the chunks fall on the same pieces again at the
// next such piece, and only the chunks around the change are new. The sample is the piece's
// first and last bytes and its length, so a long piece costs no more than a short one. Runs of
// pieces that sample alike end at a bound instead.
constexpr std::size_t kMinChunkBytes = 4096;
constexpr std::size_t kMaxChunkBytes = 512 * 1024;
constexpr std::size_t kMaxChunkPieces = 4 * UserDefaults::kChunkPieces;
constexpr std::size_t kSampleBytes = 64;

std::uint64_t sampleHash(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ bytes.size();
  auto feed = [&h](std::string_view part) {
    for (const unsigned char c : part) {
      h ^= c;
      h *= 0x100000001b3ULL;
    }
  };
  feed(bytes.substr(0, kSampleBytes));
  if (bytes.size() > kSampleBytes) {
    feed(bytes.substr(bytes.size() - std::min(kSampleBytes, bytes.size() - kSampleBytes)));
  }
  // The multiplication only carries upwards; fold the high bits down before taking a remainder.
  h ^= h >> 31;
  h *= 0x7fb5d329728ea185ULL;
  h ^= h >> 27;
  return h;
}

struct Span {
  std::size_t offset;
  std::size_t size;
};

// The chunks of `text` from `from` on, whose pieces end at `ends`. `from` is where an earlier
// chunk ended, so the chunks after it fall as they would in the whole text.
std::vector<Span> chunkSpans(std::string_view text, const std::vector<std::size_t>& ends,
                             std::size_t from) {
  std::vector<Span> spans;
  std::size_t start = from;
  std::size_t pieceStart = from;
  std::size_t pieces = 0;
  for (auto at = std::upper_bound(ends.begin(), ends.end(), from); at != ends.end(); ++at) {
    const std::size_t end = *at;
    const std::string_view piece = text.substr(pieceStart, end - pieceStart);
    pieceStart = end;
    ++pieces;
    const std::size_t bytes = end - start;
    if (bytes >= kMaxChunkBytes || pieces >= kMaxChunkPieces ||
        (bytes >= kMinChunkBytes && sampleHash(piece) % UserDefaults::kChunkPieces == 0)) {
      spans.push_back({start, bytes});
      start = end;
      pieces = 0;
    }
  }
  if (start < text.size()) spans.push_back({start, text.size() - start});
  return spans;
}

// How many bytes `a` and `b` begin with alike. memcmp by blocks: it compares many bytes a step,
// where a loop by bytes would cost more than the rest of a save of a long text.
std::size_t commonPrefix(std::string_view a, std::string_view b) {
  constexpr std::size_t kBlock = 4096;
  const std::size_t size = std::min(a.size(), b.size());
  std::size_t same = 0;
  while (same + kBlock <= size && std::memcmp(a.data() + same, b.data() + same, kBlock) == 0) {
    same += kBlock;
  }
  while (same < size && a[same] == b[same]) ++same;
  return same;
}

bool isReservedKey(std::string_view key) {
  if (key != UserDefaults::kSeparateMembersKey) return false;
  Console::print("UserDefaults: the key is reserved and cannot be stored");
  return true;
}

}  // namespace

// A name no caller uses: it starts with a NUL.
const std::string UserDefaults::kSeparateMembersKey = std::string(1, '\0') + "memberFiles";

std::shared_ptr<UserDefaults> UserDefaults::shared(const fs::path& file) {
  auto& r = defaultsRegistry();
  std::lock_guard lock(r.mutex);
  auto found = r.instances.find(file);
  if (found != r.instances.end()) return found->second;
  // Forget instances nobody holds whose folder is gone (a test's device directory), so
  // their open file does not outlive it. An instance with writes not yet saved stays: its
  // folder is made by the save, and dropping it would lose the writes.
  std::error_code ec;
  std::erase_if(r.instances, [&ec](const auto& entry) {
    if (entry.second.use_count() != 1 || fs::exists(entry.first.parent_path(), ec)) return false;
    std::lock_guard instanceLock(entry.second->mutex_);
    return entry.second->pending_.empty();
  });
  return r.instances.emplace(file, std::make_shared<UserDefaults>(file)).first->second;
}

std::shared_ptr<UserDefaults> UserDefaults::standard() {
  return shared(DeviceDirectory::containerDir(Bundle::main().bundleIdentifier()) / kFileName);
}

std::shared_ptr<UserDefaults> UserDefaults::suite(std::string_view groupId) {
  {
    auto& r = defaultsRegistry();
    std::lock_guard lock(r.mutex);
    if (r.suitesUnavailable) return nullptr;
  }
  if (!isSinglePathComponent(groupId)) return nullptr;
  auto dir = DeviceDirectory::appGroupDir(groupId);
  if (!DeviceDirectory::ensureDirectory(dir)) return nullptr;
  return shared(dir / kFileName);
}

void UserDefaults::setSuitesUnavailableForTesting(bool unavailable) {
  auto& r = defaultsRegistry();
  std::lock_guard lock(r.mutex);
  r.suitesUnavailable = unavailable;
}

void UserDefaults::resetSharedInstancesForTesting() {
  std::map<fs::path, std::shared_ptr<UserDefaults>> dropped;
  {
    auto& r = defaultsRegistry();
    std::lock_guard lock(r.mutex);
    dropped.swap(r.instances);
  }
}

UserDefaults::UserDefaults(fs::path file) : file_(std::move(file)) {}

UserDefaults::~UserDefaults() {
  // Nobody else holds the instance any more; its last files are made durable before it goes.
  if (!needsFlush_) {
    for (const auto& [path, fd] : unflushedMembers_) ::close(fd);
    if (heldFd_ >= 0) ::close(heldFd_);
    return;
  }
  auto files = std::move(unflushedMembers_);
  if (heldFd_ >= 0) files.emplace_back(file_, heldFd_);
  FileFlusher::flushNow(files);
}

UserDefaults::MemberRead UserDefaults::readMemberFile(const fs::path& path, std::size_t maxBytes,
                                                      std::size_t budget, std::string& bytes,
                                                      std::string& problem) {
  BoundedFile file = BoundedFile::open(path, std::min(maxBytes, budget));
  auto read = file.read();
  if (read) {
    bytes = std::move(read).value();
    return MemberRead::Read;
  }
  if (read.error().kind == ErrorKind::NotFound) return MemberRead::Gone;
  if (read.error().kind != ErrorKind::Refused) return MemberRead::Unreadable;
  if (S_ISREG(file.info().st_mode) && static_cast<std::uintmax_t>(file.info().st_size) > budget) {
    return MemberRead::PastBound;
  }
  // No file a writer makes (a FIFO, a device, one past a member's bound): aside, it costs the
  // next start nothing.
  problem = read.error().message + file.moveAside(MainLoop::main().now());
  return MemberRead::Unreadable;
}

UserDefaults::FileStamp UserDefaults::stampOf(const struct stat& st) {
  return FileStamp{
      st.st_dev, st.st_ino, st.st_size,
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

void UserDefaults::forgetFileLocked() const {
  onDisk_ = Value::object();
  onDiskLines_.clear();
  separate_.clear();
  stamp_.reset();
  if (heldFd_ >= 0) FileFlusher::shared().close(heldFd_);
  heldFd_ = -1;
  loaded_ = true;
}

void UserDefaults::reloadIfChangedLocked(bool folderLocked) const {
  // A writer in another process replaces the file and then removes the member files the old
  // one named; reading again finds the new file. Writers come one after another, so a few
  // attempts are enough unless the folder is rewritten without pause.
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (reloadOnceLocked(folderLocked)) break;
  }
  if (!staleFilesRemoved_) {
    staleFilesRemoved_ = true;
    removeStaleFilesLocked();
  }
}

bool UserDefaults::reloadOnceLocked(bool folderLocked) const {
  struct stat st {};
  if (::stat(file_.c_str(), &st) != 0) {
    // No file (yet, or removed): nothing is stored.
    if (!loaded_ || stamp_) forgetFileLocked();
    return true;
  }
  if (loaded_ && stamp_ && *stamp_ == stampOf(st)) return true;

  // Read through one descriptor: the stamp and the bytes then belong to the same file even
  // when a writer replaces it meanwhile.
  BoundedFile opened = BoundedFile::open(file_, kMaxJsonFileBytes);
  auto bytes = opened.read();
  auto refuse = [&](const std::string& reason) {
    moveAsideLocked(opened.info(), reason, folderLocked);
    forgetFileLocked();
    // What could not be moved reads as empty until it changes, rather than a line each read.
    stamp_ = stampOf(opened.info());
    return true;
  };
  if (!bytes)
    return bytes.error().kind == ErrorKind::Refused ? refuse(bytes.error().message) : true;
  auto parsed = DefaultsFile::read(*bytes);
  if (!parsed.ok()) return refuse(parsed.error().message);
  Value object = std::move(parsed).value();
  const Value index = object[kSeparateMembersKey];
  object.remove(kSeparateMembersKey);
  DefaultsFile::Lines lines = DefaultsFile::memberLines(object);
  SeparateMembers separate;
  std::string refusal;
  switch (readSeparateLocked(index, opened.info(), kMaxStoreBytes - bytes->size(), object, separate,
                             refusal)) {
    case SeparateRead::Read:
      break;
    case SeparateRead::Replaced:
      return false;
    case SeparateRead::Refused:
      return refuse(refusal);
  }
  onDisk_ = std::move(object);
  onDiskLines_ = std::move(lines);
  separate_ = std::move(separate);
  stamp_ = stampOf(opened.info());
  loaded_ = true;
  if (heldFd_ >= 0) FileFlusher::shared().close(heldFd_);
  heldFd_ = opened.release();
  return true;
}

UserDefaults::SeparateRead UserDefaults::readSeparateLocked(const Value& index,
                                                            const struct stat& opened,
                                                            std::size_t budget, Value& object,
                                                            SeparateMembers& separate,
                                                            std::string& refusal) const {
  if (auto repeated = repeatedMemberFile(index)) {
    refusal = "its member index names " + *repeated + " more than once";
    return SeparateRead::Refused;
  }
  for (const auto& key : index.keys()) {
    if (object.contains(key)) continue;
    const Value named = index[key];
    Separate member;
    std::string problem;
    switch (readMemberLocked(key, named, budget, member, problem)) {
      case MemberRead::Read:
        separate.emplace(key, std::move(member));
        continue;
      case MemberRead::PastBound:
        refusal = "larger than " + std::to_string(kMaxStoreBytes) + " bytes with its member files";
        return SeparateRead::Refused;
      case MemberRead::Gone: {
        struct stat current {};
        if (::stat(file_.c_str(), &current) == 0 &&
            (opened.st_dev != current.st_dev || opened.st_ino != current.st_ino)) {
          return SeparateRead::Replaced;
        }
        break;
      }
      case MemberRead::Unreadable:
        break;
    }
    // The file names a member file that is not there or cannot be read (a crash took it, or
    // someone else's hand): the key reads as absent rather than the whole store.
    Console::print("UserDefaults: the value of " + key + " in " + file_.filename().string() +
                   " could not be read from " +
                   (named.isString() ? named.asText() : std::string("its chunk files")) +
                   (problem.empty() ? "" : " (" + problem + ")") + "; it reads as absent");
  }
  return SeparateRead::Read;
}

UserDefaults::MemberRead UserDefaults::readMemberLocked(const std::string& key, const Value& named,
                                                        std::size_t& budget, Separate& member,
                                                        std::string& problem) const {
  // What the member holds counts against the store's bound whether it is read now or was read
  // before.
  auto spend = [&budget](std::size_t bytes) {
    if (bytes > budget) return false;
    budget -= bytes;
    return true;
  };
  const auto known = separate_.find(key);
  if (named.isString()) {
    const std::string name = named.asText();
    if (!isMemberFileName(file_, name)) return MemberRead::Unreadable;
    if (known != separate_.end() && !known->second.pieced && known->second.files[0].file == name) {
      if (!spend(known->second.files[0].size)) return MemberRead::PastBound;
      member = known->second;
      return MemberRead::Read;
    }
    std::string bytes;
    const MemberRead read =
        readMemberFile(file_.parent_path() / name, kMaxJsonFileBytes, budget, bytes, problem);
    if (read != MemberRead::Read) return read;
    if (!spend(bytes.size())) return MemberRead::PastBound;
    // A member's value may nest one level less than the file that would hold it.
    if (!JsonLimits::depthOnly(DefaultsFile::kMaxDepth - 1).check(bytes)) {
      return MemberRead::Unreadable;
    }
    auto parsed = json::tryParse(bytes);
    if (!parsed.ok()) return MemberRead::Unreadable;
    const std::size_t size = bytes.size();
    member = Separate{{Chunk{name, 0, size}},
                      PiecedText{std::make_shared<const std::string>(std::move(bytes)),
                                 std::move(parsed).value()},
                      /*pieced=*/false};
    return MemberRead::Read;
  }

  // A pieced text: its chunks joined, those this instance holds already taken from its copy.
  if (!named.isArray() || named.size() == 0) return MemberRead::Unreadable;
  std::map<std::string, std::string_view, std::less<>> held;
  if (known != separate_.end() && known->second.pieced) {
    const std::string_view text = *known->second.text.bytes;
    for (const Chunk& chunk : known->second.files) {
      held.emplace(chunk.file, text.substr(chunk.offset, chunk.size));
    }
  }
  std::vector<std::string> names;
  std::vector<std::string_view> parts;
  std::deque<std::string> fresh;  // the chunks read now; parts point into them
  for (std::size_t i = 0; i < named.size(); ++i) {
    names.push_back(named[i].asText());
    if (!named[i].isString() || !isMemberFileName(file_, names.back())) {
      return MemberRead::Unreadable;
    }
    if (auto found = held.find(names.back()); found != held.end()) {
      if (!spend(found->second.size())) return MemberRead::PastBound;
      parts.push_back(found->second);
      continue;
    }
    std::string bytes;
    const MemberRead read =
        readMemberFile(file_.parent_path() / names.back(), kMaxStoreBytes, budget, bytes, problem);
    if (read != MemberRead::Read) return read;
    if (!spend(bytes.size())) return MemberRead::PastBound;
    // Text, as any stored string: bytes that are not UTF-8 read as U+FFFD.
    fresh.push_back(replacingInvalidUtf8(bytes));
    parts.push_back(fresh.back());
  }
  std::size_t size = 0;
  for (const auto part : parts) size += part.size();
  std::string text;
  text.reserve(size);
  member.files.clear();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    member.files.push_back({std::move(names[i]), text.size(), parts[i].size()});
    text += parts[i];
  }
  member.text = PiecedText{std::make_shared<const std::string>(std::move(text)), std::nullopt};
  member.pieced = true;
  return MemberRead::Read;
}

void UserDefaults::removeStaleFilesLocked() const {
  DeviceDirectory::removeStaleTemporaries(file_);
  // Member files no defaults file names: their writer died before its defaults file was in
  // place, or after it but before it removed the ones it replaced.
  const std::string prefix = file_.filename().string() + std::string(kMemberInfix);
  std::error_code ec;
  fs::directory_iterator entries(file_.parent_path(), ec);
  if (ec) return;
  const auto minuteAgo = fs::file_time_type::clock::now() - std::chrono::minutes(1);
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (!isMemberFileName(file_, name)) continue;
    const bool named = std::any_of(separate_.begin(), separate_.end(), [&name](const auto& member) {
      const auto& files = member.second.files;
      return std::any_of(files.begin(), files.end(),
                         [&name](const Chunk& chunk) { return chunk.file == name; });
    });
    if (named) continue;
    const auto changed = entry.last_write_time(ec);
    if (!ec && changed < minuteAgo) ::unlink(entry.path().c_str());
  }
}

// Keeping an unreadable file in place would crash or empty the store on every launch, and
// the next save would destroy it; aside, it stays for whoever wants to look at it.
void UserDefaults::moveAsideLocked(const struct stat& opened, const std::string& reason,
                                   bool folderLocked) const {
  // Under the folder's lock no writer replaces the file between the check and the move.
  std::optional<FolderLock> lock;
  if (!folderLocked) lock.emplace(file_.parent_path());
  Console::print("UserDefaults: " + file_.filename().string() + " could not be read (" + reason +
                 ")" + BoundedFile::moveAside(file_, opened, MainLoop::main().now()) +
                 ", starting empty");
}

const UserDefaults::Value& UserDefaults::PiecedText::asValue() const {
  if (!value) value.emplace(std::string_view(*bytes));
  return *value;
}

std::optional<UserDefaults::Value> UserDefaults::pendingValueLocked(
    const std::string& key, const std::optional<Value>& value) const {
  if (auto pieces = pendingPieces_.find(key); pieces != pendingPieces_.end()) {
    return pieces->second.text.asValue();
  }
  return value;
}

std::optional<UserDefaults::Value> UserDefaults::lookupLocked(std::string_view key) const {
  if (auto found = pending_.find(key); found != pending_.end()) {
    return pendingValueLocked(found->first, found->second);
  }
  reloadIfChangedLocked();
  if (auto member = separate_.find(key); member != separate_.end()) {
    return member->second.text.asValue();
  }
  if (!onDisk_.contains(key)) return std::nullopt;
  return onDisk_[key];
}

std::optional<UserDefaults::Value> UserDefaults::object(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return lookupLocked(key);
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto value = lookupLocked(key);
  if (!value || !value->isString()) return std::nullopt;
  return value->asText();
}

std::optional<bool> UserDefaults::boolean(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto value = lookupLocked(key);
  if (!value || !value->isBool()) return std::nullopt;
  return value->asBool();
}

std::optional<std::int64_t> UserDefaults::integer(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto value = lookupLocked(key);
  if (!value) return std::nullopt;
  if (value->isInteger()) {
    // Read from the decimal text: a stored unsigned number past the int64 range is no integer
    // here, where asInt64() would saturate.
    const std::string text = value->asText();
    std::int64_t exact = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), exact);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return exact;
  }
  if (value->isDouble()) {
    const double d = value->asDouble();
    // 2^63 itself is out of range; every double below it with no fraction fits.
    if (d != std::trunc(d) || d < -9.223372036854775808e18 || d >= 9.223372036854775808e18) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

std::optional<double> UserDefaults::number(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto value = lookupLocked(key);
  if (!value || !value->isNumber()) return std::nullopt;
  return value->asDouble();
}

UserDefaults::Value UserDefaults::dictionaryRepresentation() const {
  std::lock_guard lock(mutex_);
  reloadIfChangedLocked();
  Value all = onDisk_;
  for (const auto& [key, member] : separate_) all.set(key, member.text.asValue());
  for (const auto& [key, written] : pending_) {
    if (const auto value = pendingValueLocked(key, written)) {
      all.set(key, *value);
    } else {
      all.remove(key);
    }
  }
  return all;
}

void UserDefaults::set(std::string_view key, Value value) {
  // A number that is not finite is stored as null; reads see that at once, not after a save.
  if (value.isDouble() && !value.renderCompact()) value = Value();
  if (isReservedKey(key)) return;
  if (!DefaultsFile::fitsAsMember(value)) {
    Console::print("UserDefaults: the value for " + std::string(key) +
                   " nests too deeply to be stored");
    return;
  }
  std::lock_guard lock(mutex_);
  if (auto pieces = pendingPieces_.find(key); pieces != pendingPieces_.end()) {
    pendingPieces_.erase(pieces);
  }
  pending_.insert_or_assign(std::string(key), std::optional<Value>(std::move(value)));
  scheduleTurnWorkLocked();
}

void UserDefaults::setPieces(std::string_view key, const std::vector<std::string_view>& pieces) {
  if (isReservedKey(key)) return;
  PendingPieces pending;
  std::size_t size = 0;
  for (const auto piece : pieces) size += piece.size();
  std::string text;
  text.reserve(size);
  pending.ends.reserve(pieces.size());
  for (const auto piece : pieces) {
    text += piece;
    pending.ends.push_back(text.size());
  }
  // A long text goes to chunk files, and its Value is made only if this process reads it; a
  // short one is saved as any other value.
  const bool chunked = text.size() > kSeparateBytes;
  pending.text.bytes = std::make_shared<const std::string>(std::move(text));
  Value value = chunked ? Value() : pending.text.asValue();
  std::lock_guard lock(mutex_);
  pending_.insert_or_assign(std::string(key), std::optional<Value>(std::move(value)));
  pendingPieces_.insert_or_assign(std::string(key), std::move(pending));
  scheduleTurnWorkLocked();
}

void UserDefaults::remove(std::string_view key) {
  std::lock_guard lock(mutex_);
  if (auto pieces = pendingPieces_.find(key); pieces != pendingPieces_.end()) {
    pendingPieces_.erase(pieces);
  }
  pending_.insert_or_assign(std::string(key), std::nullopt);
  scheduleTurnWorkLocked();
}

// A value set without synchronize() still reaches the disk on the next turn of the main loop,
// as the callers expect of the system's defaults; the same turn flushes what the saves of this
// one wrote, so a refresh that saves a dozen keys waits for the disk once, and not inside it.
void UserDefaults::scheduleTurnWorkLocked() {
  if (turnWorkScheduled_) return;
  std::weak_ptr<UserDefaults> weak = weak_from_this();
  if (weak.expired()) return;  // not owned by a shared_ptr: saves on synchronize(), flush at end
  turnWorkScheduled_ = true;
  MainLoop::main().async([weak] {
    if (auto self = weak.lock()) {
      std::lock_guard lock(self->mutex_);
      self->turnWorkScheduled_ = false;
      self->saveLocked();
      self->flushLocked();
    }
  });
}

bool UserDefaults::synchronize() {
  std::lock_guard lock(mutex_);
  ++synchronizeCount_;
  const bool saved = saveLocked();
  if (needsFlush_) scheduleTurnWorkLocked();
  return saved;
}

bool UserDefaults::saveLocked() {
  if (pending_.empty()) return true;
  if (!DeviceDirectory::ensureDirectory(file_.parent_path())) return false;
  const FolderLock lock(file_.parent_path());
  if (!lock.held()) return false;
  // Merge over what is on disk now, under the lock, so keys other processes wrote meanwhile
  // survive and none of them can write between this read and the rename.
  reloadIfChangedLocked(/*folderLocked=*/true);
  DefaultsFile::Lines lines = onDiskLines_;
  SeparateMembers separate = separate_;
  std::vector<std::string> replaced;                     // member files to remove once saved
  std::vector<std::pair<fs::path, int>> writtenMembers;  // new member files
  auto undoMembers = [&writtenMembers] {
    for (const auto& [path, fd] : writtenMembers) {
      ::close(fd);
      ::unlink(path.c_str());
    }
  };
  auto dropSeparate = [&separate, &replaced](std::string_view key) {
    auto found = separate.find(key);
    if (found == separate.end()) return false;
    for (const Chunk& chunk : found->second.files) replaced.push_back(chunk.file);
    separate.erase(found);
    return true;
  };
  bool changed = false;
  // Writes past what readers take are dropped, and the stored value stays.
  std::vector<std::string> refused;
  auto refuse = [&refused](const std::string& key, std::size_t maxBytes) {
    Console::print("UserDefaults: the value for " + key + " is larger than " +
                   std::to_string(maxBytes) + " bytes; it is not stored");
    refused.push_back(key);
  };
  for (const auto& [key, value] : pending_) {
    if (!value) {
      changed = lines.erase(key) > 0 || changed;
      changed = dropSeparate(key) || changed;
      continue;
    }
    if (auto pieces = pendingPieces_.find(key);
        pieces != pendingPieces_.end() && pieces->second.text.bytes->size() > kSeparateBytes) {
      if (pieces->second.text.bytes->size() > kMaxPiecedBytes) {
        refuse(key, kMaxPiecedBytes);
        continue;
      }
      changed = lines.erase(key) > 0 || changed;
      const auto listChanged =
          savePiecesLocked(key, pieces->second, separate, replaced, writtenMembers);
      if (!listChanged) {
        undoMembers();
        return false;
      }
      changed = *listChanged || changed;
      continue;
    }
    // A text past the bound goes to a file of its own however it escapes: rendering its line
    // would only measure it, at the cost of escaping it once more.
    const bool longText = value->isString() && value->asText().size() > kSeparateBytes;
    std::string line = longText ? std::string() : DefaultsFile::memberLine(key, *value);
    if (longText || line.size() > kSeparateBytes) {
      auto text = std::make_shared<const std::string>(
          value->render({/*indent=*/-1, /*sortedKeys=*/true, /*lenient=*/true}).valueOr("null"));
      if (text->size() > kMaxJsonFileBytes) {
        refuse(key, kMaxJsonFileBytes);
        continue;
      }
      changed = lines.erase(key) > 0 || changed;
      auto found = separate.find(key);
      if (found != separate.end() && !found->second.pieced && *found->second.text.bytes == *text) {
        continue;
      }
      std::string name;
      const int fd = writeMemberFile(file_, *text, name);
      if (fd < 0) {
        undoMembers();
        return false;
      }
      writtenMembers.emplace_back(file_.parent_path() / name, fd);
      dropSeparate(key);
      const std::size_t size = text->size();
      separate.emplace(key, Separate{{Chunk{name, 0, size}},
                                     PiecedText{std::move(text), *value},
                                     /*pieced=*/false});
      changed = true;
      continue;
    }
    changed = dropSeparate(key) || changed;
    auto found = lines.find(key);
    if (found == lines.end()) {
      lines.emplace(key, std::move(line));
      changed = true;
    } else if (found->second != line) {
      found->second = std::move(line);
      changed = true;
    }
  }
  for (const auto& key : refused) {
    pending_.erase(key);
    pendingPieces_.erase(key);
  }
  // The file already holds every value: rewriting it would show others nothing new.
  if (!changed) {
    pending_.clear();
    pendingPieces_.clear();
    return true;
  }
  DefaultsFile::Lines fileLines = lines;
  if (!separate.empty()) {
    Value index = Value::object();
    for (const auto& [key, member] : separate) {
      if (!member.pieced) {
        index.set(key, member.files[0].file);
        continue;
      }
      Value names = Value::array();
      for (const Chunk& chunk : member.files) names.append(chunk.file);
      index.set(key, std::move(names));
    }
    fileLines.emplace(kSeparateMembersKey, DefaultsFile::memberLine(kSeparateMembersKey, index));
  }
  const int fd = replaceFile(file_, DefaultsFile::assemble(fileLines));
  if (fd < 0) {
    undoMembers();
    return false;
  }
  // Nobody reads the replaced member files any more but a reader of the file just replaced,
  // who reads again when it finds one gone.
  for (const auto& name : replaced) ::unlink((file_.parent_path() / name).c_str());
  // The file just written is what onDisk_ now holds: no need to read it back.
  struct stat written {};
  if (::fstat(fd, &written) == 0) {
    stamp_ = stampOf(written);
  } else {
    stamp_.reset();  // the next read reloads
  }
  // Applied in place rather than to a copy: a copy of the store would cost as much as the
  // values it holds, large ones too. A member now in files of its own is read from separate_.
  for (const auto& [key, value] : pending_) {
    if (value && !separate.contains(key)) {
      onDisk_.set(key, *value);
    } else {
      onDisk_.remove(key);
    }
  }
  onDiskLines_ = std::move(lines);
  separate_ = std::move(separate);
  loaded_ = true;
  if (heldFd_ >= 0) FileFlusher::shared().close(heldFd_);
  heldFd_ = fd;
  for (auto& member : writtenMembers) unflushedMembers_.push_back(std::move(member));
  pending_.clear();
  pendingPieces_.clear();
  needsFlush_ = true;
  return true;
}

std::optional<bool> UserDefaults::savePiecesLocked(const std::string& key,
                                                   const PendingPieces& pieces,
                                                   SeparateMembers& separate,
                                                   std::vector<std::string>& replaced,
                                                   std::vector<std::pair<fs::path, int>>& written) {
  const std::string_view text = *pieces.text.bytes;
  Separate next{{}, pieces.text, /*pieced=*/true};
  const auto old = separate.find(key);
  const bool wasPieced = old != separate.end() && old->second.pieced;
  // The chunks on disk by their sample; a candidate is taken only when its bytes are equal.
  std::unordered_map<std::uint64_t, const Chunk*> onDisk;
  std::string_view oldText;
  // The chunks the old and the new text begin with alike are kept as they are, without
  // sampling their pieces: a list that grows at its end (a city added) is compared in one
  // pass, and only what follows is cut into chunks again.
  std::size_t from = 0;
  if (wasPieced) {
    oldText = *old->second.text.bytes;
    const std::size_t same = commonPrefix(oldText, text);
    for (const Chunk& chunk : old->second.files) {
      // The old text's last chunk ended with the text, not where the pieces end a chunk: after
      // it the new text's chunks are cut again, or every append would leave a small one behind.
      const std::size_t end = chunk.offset + chunk.size;
      if (end <= same && (end < oldText.size() || text.size() == oldText.size())) {
        next.files.push_back(chunk);
        from = end;
        continue;
      }
      onDisk.emplace(sampleHash(oldText.substr(chunk.offset, chunk.size)), &chunk);
    }
  }
  for (const Span& span : chunkSpans(text, pieces.ends, from)) {
    const std::string_view bytes = text.substr(span.offset, span.size);
    if (auto found = onDisk.find(sampleHash(bytes));
        found != onDisk.end() &&
        oldText.substr(found->second->offset, found->second->size) == bytes) {
      next.files.push_back({found->second->file, span.offset, span.size});
      continue;
    }
    std::string name;
    const int fd = writeMemberFile(file_, replacingInvalidUtf8(bytes), name);
    if (fd < 0) return std::nullopt;
    written.emplace_back(file_.parent_path() / name, fd);
    next.files.push_back({name, span.offset, span.size});
  }
  bool changed = !wasPieced || old->second.files.size() != next.files.size();
  if (old != separate.end()) {
    std::set<std::string, std::less<>> kept;
    for (std::size_t i = 0; i < next.files.size(); ++i) {
      kept.insert(next.files[i].file);
      if (!changed && old->second.files[i].file != next.files[i].file) changed = true;
    }
    for (const Chunk& chunk : old->second.files) {
      if (!kept.contains(chunk.file)) replaced.push_back(chunk.file);
    }
  }
  separate.insert_or_assign(key, std::move(next));
  return changed;
}

void UserDefaults::flushLocked() {
  if (!needsFlush_) return;
  needsFlush_ = false;
  for (const auto& [path, fd] : unflushedMembers_) FileFlusher::shared().flush(path, fd);
  unflushedMembers_.clear();
  if (heldFd_ < 0) return;
  // A descriptor of its own: heldFd_ may be closed by the next save while the flush waits.
  const int fd = ::fcntl(heldFd_, F_DUPFD_CLOEXEC, 0);
  if (fd >= 0) FileFlusher::shared().flush(file_, fd);
}

std::uint64_t UserDefaults::synchronizeCount() const {
  std::lock_guard lock(mutex_);
  return synchronizeCount_;
}

namespace {
// Tests begin from the state of a fresh process (see SingletonRegistry).
[[maybe_unused]] const bool kUserDefaultsResetRegistered =
    foundation::SingletonRegistry::add("UserDefaults", [] {
      UserDefaults::setSuitesUnavailableForTesting(false);
      UserDefaults::resetSharedInstancesForTesting();
    });
}  // namespace

}  // namespace corvane::foundation
