#include "platform/system/SystemFiles.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "platform/foundation/BoundedFile.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/FolderLock.h"
#include "platform/foundation/SingletonRegistry.h"

namespace corvane::system {

using foundation::DeviceDirectory;

namespace {

// The files whose leftovers this process has cleared (see readSystemFile).
struct Cleared {
  std::mutex mutex;
  std::set<std::string, std::less<>> names;
};

Cleared& cleared() {
  static Cleared c;
  return c;
}

[[maybe_unused]] const bool kSystemFilesResetRegistered =
    foundation::SingletonRegistry::add("SystemFiles", [] {
      std::lock_guard lock(cleared().mutex);
      cleared().names.clear();
    });

// Whether an update found System/ held by another process past the wait, and none has had the
// lock since. Main thread or any other: updates come one at a time.
std::atomic<bool>& givenWay() {
  static std::atomic<bool> given{false};
  return given;
}

[[maybe_unused]] const bool kGivenWayResetRegistered =
    foundation::SingletonRegistry::add("SystemFiles.givenWay", [] { givenWay() = false; });

// Once per file and process: what writers killed between writing and renaming left beside it.
void removeLeftoversOnce(std::string_view name) {
  {
    std::lock_guard lock(cleared().mutex);
    if (!cleared().names.emplace(name).second) return;
  }
  DeviceDirectory::removeStaleTemporaries(DeviceDirectory::systemDir() / std::string(name));
}

namespace fs = std::filesystem;

}  // namespace

using foundation::ErrorKind;

std::optional<json::Value> readSystemFile(std::string_view name,
                                          const foundation::JsonLimits& limits,
                                          const ShapeCheck& shape) {
  removeLeftoversOnce(name);
  return foundation::BoundedFile::readJsonObject(DeviceDirectory::systemDir() / std::string(name),
                                                 limits, "System/" + std::string(name), shape);
}

foundation::Status checkSystemFile(std::string_view name, std::string_view text,
                                   const foundation::JsonLimits& limits, const ShapeCheck& shape) {
  auto taken = foundation::BoundedFile::parseJsonObject(text, limits, shape);
  if (taken) return foundation::ok();
  return foundation::makeError(
      ErrorKind::Refused, "System/" + std::string(name) + " not written (" + taken.error().message +
                              ", which its reader refuses); the file is kept as it was");
}

foundation::Status writeSystemFile(std::string_view name, const json::Value& value,
                                   const foundation::JsonLimits& limits, const ShapeCheck& shape) {
  auto text = value.render({/*indent=*/2, /*sortedKeys=*/true, /*lenient=*/true});
  if (!text) return text.error();
  *text += "\n";
  if (auto taken = checkSystemFile(name, *text, limits, shape); !taken) return taken;
  return DeviceDirectory::writeFileAtomically(DeviceDirectory::systemDir() / std::string(name),
                                              *text);
}

foundation::Status updateSystemFile(
    std::string_view name, const foundation::JsonLimits& limits, const ShapeCheck& shape,
    const std::function<std::optional<std::string>(std::optional<json::Value> file)>& change) {
  const fs::path folder = DeviceDirectory::systemDir();
  if (auto made = DeviceDirectory::ensureDirectory(folder); !made) return made;
  // Once another process has kept the folder past a wait, the updates after it only try, until
  // one gets the lock: a process waits for a lock it cannot have once at the most.
  const foundation::FolderLock lock(
      folder, givenWay() ? foundation::FolderLock::kNoWait : foundation::FolderLock::wait());
  if (!lock.held()) {
    const int reason = errno;
    if (lock.busy()) {
      givenWay() = true;
      return foundation::makeError(ErrorKind::Unavailable,
                                   "another process holds System/ past the wait; " +
                                       std::string(name) + " is not changed this time");
    }
    return foundation::makeError(
        ErrorKind::Io, "cannot lock " + folder.string() + ": " + std::strerror(reason), reason);
  }
  givenWay() = false;
  // Read under the lock: no other update can write between this read and the rename.
  auto text = change(readSystemFile(name, limits, shape));
  if (!text) return foundation::ok();
  if (auto taken = checkSystemFile(name, *text, limits, shape); !taken) return taken;
  return DeviceDirectory::writeFileAtomically(folder / std::string(name), *text);
}

}  // namespace corvane::system
