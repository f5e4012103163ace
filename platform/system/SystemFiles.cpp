#include "platform/system/SystemFiles.h"

#include <mutex>
#include <set>
#include <string>

#include "platform/foundation/DeviceDirectory.h"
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

[[maybe_unused]] const bool kResetRegistered =
    foundation::SingletonRegistry::add("SystemFiles", [] {
      std::lock_guard lock(cleared().mutex);
      cleared().names.clear();
    });

// Once per file and process: what writers killed between writing and renaming left beside it.
void removeLeftoversOnce(std::string_view name) {
  {
    std::lock_guard lock(cleared().mutex);
    if (!cleared().names.emplace(name).second) return;
  }
  DeviceDirectory::removeStaleTemporaries(DeviceDirectory::systemDir() / std::string(name));
}

}  // namespace

std::optional<json::Value> readSystemFile(std::string_view name) {
  removeLeftoversOnce(name);
  auto text = DeviceDirectory::readFile(DeviceDirectory::systemDir() / std::string(name));
  if (!text) return std::nullopt;
  auto value = json::parse(*text);
  if (!value.isObject()) return std::nullopt;
  return value;
}

foundation::Status writeSystemFile(std::string_view name, const json::Value& value) {
  auto text = value.render({/*indent=*/2, /*sortedKeys=*/true, /*lenient=*/true});
  if (!text) return text.error();
  return DeviceDirectory::writeFileAtomically(DeviceDirectory::systemDir() / std::string(name),
                                              *text + "\n");
}

}  // namespace corvane::system
