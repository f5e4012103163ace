#include "platform/foundation/UserDefaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SingletonRegistry.h"

namespace corvane::foundation {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "defaults.json";

struct Registry {
  std::mutex mutex;
  std::map<fs::path, std::shared_ptr<UserDefaults>> instances;
  bool suitesUnavailable = false;
};

Registry& registry() {
  static Registry r;
  return r;
}

bool isSinglePathComponent(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool readAll(int fd, std::string& out) {
  char buffer[16384];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::shared_ptr<UserDefaults> UserDefaults::shared(const fs::path& file) {
  auto& r = registry();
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
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    if (r.suitesUnavailable) return nullptr;
  }
  if (!isSinglePathComponent(groupId)) return nullptr;
  auto dir = DeviceDirectory::appGroupDir(groupId);
  if (!DeviceDirectory::ensureDirectory(dir)) return nullptr;
  return shared(dir / kFileName);
}

void UserDefaults::setSuitesUnavailableForTesting(bool unavailable) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.suitesUnavailable = unavailable;
}

void UserDefaults::resetSharedInstancesForTesting() {
  std::map<fs::path, std::shared_ptr<UserDefaults>> dropped;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    dropped.swap(r.instances);
  }
}

UserDefaults::UserDefaults(fs::path file) : file_(std::move(file)) {}

UserDefaults::~UserDefaults() {
  if (heldFd_ >= 0) ::close(heldFd_);
}

void UserDefaults::reloadIfChangedLocked() const {
  struct stat st {};
  if (::stat(file_.c_str(), &st) != 0) {
    // No file (yet, or removed): nothing is stored.
    if (!loaded_ || stamp_) {
      onDisk_ = Value::object();
      stamp_.reset();
      if (heldFd_ >= 0) ::close(heldFd_);
      heldFd_ = -1;
      loaded_ = true;
    }
    return;
  }
  auto stampOf = [](const struct stat& s) {
    return FileStamp{
        s.st_dev, s.st_ino, s.st_size,
        static_cast<std::int64_t>(s.st_mtim.tv_sec) * 1'000'000'000 + s.st_mtim.tv_nsec};
  };
  if (loaded_ && stamp_ && *stamp_ == stampOf(st)) return;

  // Read through one descriptor: the stamp and the bytes then belong to the same file even
  // when a writer replaces it meanwhile.
  int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {};
  std::string bytes;
  if (::fstat(fd, &opened) != 0 || !readAll(fd, bytes)) {
    ::close(fd);
    return;
  }
  auto parsed = json::parse(bytes);
  // A damaged file reads as empty; the next save replaces it.
  onDisk_ = parsed.isObject() ? std::move(parsed) : Value::object();
  stamp_ = stampOf(opened);
  loaded_ = true;
  if (heldFd_ >= 0) ::close(heldFd_);
  heldFd_ = fd;
}

std::optional<UserDefaults::Value> UserDefaults::lookupLocked(std::string_view key) const {
  if (auto found = pending_.find(key); found != pending_.end()) return found->second;
  reloadIfChangedLocked();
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
  for (const auto& [key, value] : pending_) {
    if (value) {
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
  std::lock_guard lock(mutex_);
  pending_.insert_or_assign(std::string(key), std::optional<Value>(std::move(value)));
  scheduleSaveLocked();
}

void UserDefaults::remove(std::string_view key) {
  std::lock_guard lock(mutex_);
  pending_.insert_or_assign(std::string(key), std::nullopt);
  scheduleSaveLocked();
}

// A value set without synchronize() still reaches the disk on the next turn of the main loop,
// as the callers expect of the system's defaults.
void UserDefaults::scheduleSaveLocked() {
  std::weak_ptr<UserDefaults> weak = weak_from_this();
  if (weak.expired()) return;  // not owned by a shared_ptr: saves happen on synchronize() only
  MainLoop::main().async([weak] {
    if (auto self = weak.lock()) {
      std::lock_guard lock(self->mutex_);
      self->saveLocked();
    }
  });
}

bool UserDefaults::synchronize() {
  std::lock_guard lock(mutex_);
  ++synchronizeCount_;
  return saveLocked();
}

bool UserDefaults::saveLocked() {
  if (pending_.empty()) return true;
  // Merge over what is on disk now, so keys other processes wrote meanwhile survive.
  reloadIfChangedLocked();
  Value merged = onDisk_;
  for (const auto& [key, value] : pending_) {
    if (value) {
      merged.set(key, *value);
    } else {
      merged.remove(key);
    }
  }
  // Lenient: bytes that are not UTF-8 become U+FFFD rather than failing every later save.
  auto text = merged.render({/*indent=*/2, /*sortedKeys=*/true, /*lenient=*/true});
  if (!text || !DeviceDirectory::writeFileAtomically(file_, *text + '\n')) return false;
  pending_.clear();
  reloadIfChangedLocked();
  return true;
}

std::uint64_t UserDefaults::synchronizeCount() const {
  std::lock_guard lock(mutex_);
  return synchronizeCount_;
}

namespace {
// Tests begin from the state of a fresh process (see SingletonRegistry).
[[maybe_unused]] const bool kResetRegistered =
    foundation::SingletonRegistry::add("UserDefaults", [] {
      UserDefaults::setSuitesUnavailableForTesting(false);
      UserDefaults::resetSharedInstancesForTesting();
    });
}  // namespace

}  // namespace corvane::foundation
