#include "platform/foundation/UserDefaults.h"

#include <charconv>
#include <cmath>
#include <map>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DefaultsFile.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/FolderLock.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SingletonRegistry.h"

namespace corvane::foundation {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "defaults.json";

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

bool isReservedKey(std::string_view key) {
  if (key != UserDefaults::kSeparateMembersKey) return false;
  Console::print("UserDefaults: the key is reserved and cannot be stored");
  return true;
}

std::optional<json::Value> valueOf(const DefaultsWrite& write) {
  if (write.pieces) return write.pieces->asValue();
  return write.value;
}

}  // namespace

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

UserDefaults::UserDefaults(fs::path file) : store_(std::move(file)) {}

// ---- Reading ------------------------------------------------------------------------------

std::optional<UserDefaults::Value> UserDefaults::lookupLocked(std::string_view key) const {
  if (auto found = pending_.find(key); found != pending_.end()) return valueOf(found->second);
  return store_.value(key);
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
  Value all = store_.all();
  for (const auto& [key, write] : pending_) {
    if (const auto value = valueOf(write)) {
      all.set(key, *value);
    } else {
      all.remove(key);
    }
  }
  return all;
}

std::optional<std::vector<std::string>> UserDefaults::readTextRuns(
    std::string_view key, const std::function<bool(std::string_view name)>& want,
    const std::function<void(std::string_view name, std::string_view bytes)>& visit) const {
  std::lock_guard lock(mutex_);
  if (auto found = pending_.find(key); found != pending_.end()) {
    const auto value = valueOf(found->second);
    if (!value || !value->isString()) return std::nullopt;
    if (want("")) visit("", value->asText());
    return std::vector<std::string>{""};
  }
  return store_.readTextRuns(key, want, visit);
}

// ---- Writing ------------------------------------------------------------------------------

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
  pending_.insert_or_assign(std::string(key), DefaultsWrite{std::move(value), nullptr});
  scheduleTurnWorkLocked();
}

void UserDefaults::setPieces(std::string_view key, const std::vector<std::string_view>& pieces) {
  if (isReservedKey(key)) return;
  auto pieced = std::make_shared<PiecedText>();
  std::size_t size = 0;
  for (const auto piece : pieces) size += piece.size();
  std::string text;
  text.reserve(size);
  pieced->ends.reserve(pieces.size());
  for (const auto piece : pieces) {
    text += piece;
    pieced->ends.push_back(text.size());
  }
  // A long text goes to chunk files, and its Value is made only if this process reads it; a
  // short one is saved as any other value.
  pieced->bytes = std::make_shared<const std::string>(std::move(text));
  std::lock_guard lock(mutex_);
  pending_.insert_or_assign(std::string(key), DefaultsWrite{std::nullopt, std::move(pieced)});
  scheduleTurnWorkLocked();
}

void UserDefaults::remove(std::string_view key) {
  std::lock_guard lock(mutex_);
  pending_.insert_or_assign(std::string(key), DefaultsWrite{});
  scheduleTurnWorkLocked();
}

// A value set without synchronize() still reaches the disk on the next turn of the main loop,
// as the callers expect of the system's defaults; the same turn flushes what the saves of this
// one wrote, so a refresh that saves a dozen keys waits for the disk once, and not inside it.
void UserDefaults::scheduleTurnWorkLocked() {
  // A write made on another thread is saved by that thread's synchronize(), which follows it
  // (a long list, written off the main thread so that the main thread never pays for it): the
  // main loop's save comes later, for what nobody saved.
  queueSaveLocked(&UserDefaults::turnWorkScheduled_,
                  MainLoop::main().isMainThread() ? 0 : kBusyRetrySeconds);
}

void UserDefaults::scheduleRetryLocked() {
  queueSaveLocked(&UserDefaults::retryScheduled_, kRetrySeconds);
}

void UserDefaults::queueSaveLocked(bool UserDefaults::*queued, double delaySeconds) {
  if (this->*queued) return;
  std::weak_ptr<UserDefaults> weak = weak_from_this();
  // Not owned by a shared_ptr: saves on synchronize(), flushes when it goes.
  if (weak.expired()) return;
  this->*queued = true;
  auto work = [weak, queued] {
    auto self = weak.lock();
    if (!self) return;
    {
      std::lock_guard lock(self->mutex_);
      self.get()->*queued = false;
    }
    self->save();
    std::lock_guard lock(self->mutex_);
    self->store_.flush();
  };
  if (delaySeconds > 0) {
    MainLoop::main().asyncAfter(delaySeconds, std::move(work));
  } else {
    MainLoop::main().async(std::move(work));
  }
}

void UserDefaults::lockBusyLocked() {
  if (givenWay_) {
    scheduleRetryLocked();
    return;
  }
  // No thread waits for another process: the save is tried again shortly, on the main loop, and
  // given up once the lock's bound has passed on the loop's clock.
  const double now = MainLoop::main().now();
  if (!busySince_) busySince_ = now;
  const double bound = std::chrono::duration<double>(FolderLock::wait()).count();
  if (now - *busySince_ < bound) {
    queueSaveLocked(&UserDefaults::retryScheduled_, kBusyRetrySeconds);
    return;
  }
  givenWay_ = true;
  const fs::path folder = store_.file().parent_path();
  Console::print("UserDefaults: another process holds " +
                 (folder.parent_path().filename() / folder.filename()).string() +
                 " past the wait; its changes stay in memory and are saved once it lets go");
  scheduleRetryLocked();
}

bool UserDefaults::synchronize() {
  {
    std::lock_guard lock(mutex_);
    ++synchronizeCount_;
  }
  const bool saved = save();
  // What it wrote is flushed on the loop's next turn, with whatever else this one writes.
  std::lock_guard lock(mutex_);
  if (store_.needsFlush()) scheduleTurnWorkLocked();
  return saved;
}

bool UserDefaults::save() {
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return true;
  }
  const fs::path folder = store_.file().parent_path();
  if (!DeviceDirectory::ensureDirectory(folder)) return false;
  // Taken outside mutex_, so that readers of this process go on meanwhile. This process's other
  // savers are waited for; another process is not (see lockBusyLocked).
  const FolderLock folderLock(folder, FolderLock::kNoWait);
  std::lock_guard lock(mutex_);
  if (!folderLock.held()) {
    if (folderLock.busy()) lockBusyLocked();
    return false;
  }
  givenWay_ = false;
  busySince_.reset();
  return saveLocked();
}

bool UserDefaults::saveLocked() {
  if (pending_.empty()) return true;
  std::vector<std::string> refused;
  switch (store_.save(pending_, refused)) {
    case DefaultsStore::Saved::failed:
      return false;
    case DefaultsStore::Saved::refused:
      // Nothing of it can be stored; the stored values are what this instance reads again.
      pending_.clear();
      return false;
    case DefaultsStore::Saved::written:
      break;
  }
  pending_.clear();
  return refused.empty();
}

std::uint64_t UserDefaults::synchronizeCount() const {
  std::lock_guard lock(mutex_);
  return synchronizeCount_;
}

std::uint64_t UserDefaults::memberFileReads() const {
  std::lock_guard lock(mutex_);
  return store_.memberFileReads();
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
