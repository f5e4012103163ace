#include "platform/system/SystemFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/FolderLock.h"
#include "platform/foundation/MainLoop.h"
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

// Once per file and process: what writers killed between writing and renaming left beside it.
void removeLeftoversOnce(std::string_view name) {
  {
    std::lock_guard lock(cleared().mutex);
    if (!cleared().names.emplace(name).second) return;
  }
  DeviceDirectory::removeStaleTemporaries(DeviceDirectory::systemDir() / std::string(name));
}

using foundation::ErrorKind;
namespace fs = std::filesystem;

struct Opened {
  int fd = -1;
  ~Opened() {
    if (fd >= 0) ::close(fd);
  }
};

// The file's bytes, read through `fd` up to `limit` (a larger file is refused unread).
foundation::Result<std::string> readBounded(int fd, const struct stat& st, std::size_t limit) {
  if (static_cast<std::uintmax_t>(st.st_size) > limit) {
    return foundation::makeError(ErrorKind::Parse,
                                 "larger than " + std::to_string(limit) + " bytes");
  }
  std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  // A file that shrank meanwhile is read as far as it goes; the parser judges the rest.
  bytes.resize(got);
  return bytes;
}

// Moves the refused file aside unless another process has already moved it or written a new
// one in its place (then that one is the next reader's to judge).
void refuse(const fs::path& file, const struct stat& read, const std::string& reason) {
  std::string line = "System/" + file.filename().string() + " refused (" + reason + ")";
  struct stat current {};
  if (::stat(file.c_str(), &current) == 0 && current.st_dev == read.st_dev &&
      current.st_ino == read.st_ino) {
    auto aside = DeviceDirectory::moveAside(file, foundation::MainLoop::main().now());
    line += aside ? "; moved aside as " + aside->filename().string() : "; " + aside.error().message;
  }
  foundation::Console::print(line);
}

}  // namespace

std::optional<json::Value> readSystemFile(std::string_view name,
                                          const foundation::JsonLimits& limits,
                                          const ShapeCheck& shape) {
  removeLeftoversOnce(name);
  const fs::path file = DeviceDirectory::systemDir() / std::string(name);
  // One descriptor: the stamp checked before moving aside belongs to the bytes judged.
  Opened opened{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
  struct stat st {};
  if (opened.fd < 0 || ::fstat(opened.fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  auto bytes = readBounded(opened.fd, st, limits.maxBytes);
  if (!bytes) {
    refuse(file, st, bytes.error().message);
    return std::nullopt;
  }
  if (auto bounded = limits.check(*bytes); !bounded) {
    refuse(file, st, bounded.error().message);
    return std::nullopt;
  }
  auto value = json::tryParse(*bytes);
  if (!value || !value->isObject()) {
    refuse(file, st, value ? "not a JSON object" : "not JSON");
    return std::nullopt;
  }
  if (shape) {
    if (std::string wrong = shape(*value); !wrong.empty()) {
      refuse(file, st, wrong);
      return std::nullopt;
    }
  }
  return std::move(value).value();
}

foundation::Status writeSystemFile(std::string_view name, const json::Value& value) {
  auto text = value.render({/*indent=*/2, /*sortedKeys=*/true, /*lenient=*/true});
  if (!text) return text.error();
  return DeviceDirectory::writeFileAtomically(DeviceDirectory::systemDir() / std::string(name),
                                              *text + "\n");
}

foundation::Status updateSystemFile(
    std::string_view name, const foundation::JsonLimits& limits, const ShapeCheck& shape,
    const std::function<std::optional<std::string>(std::optional<json::Value> file)>& change) {
  const fs::path folder = DeviceDirectory::systemDir();
  if (auto made = DeviceDirectory::ensureDirectory(folder); !made) return made;
  const foundation::FolderLock lock(folder);
  if (!lock.held()) {
    const int reason = errno;
    return foundation::makeError(
        ErrorKind::Io, "cannot lock " + folder.string() + ": " + std::strerror(reason), reason);
  }
  // Read under the lock: no other update can write between this read and the rename.
  auto text = change(readSystemFile(name, limits, shape));
  if (!text) return foundation::ok();
  return DeviceDirectory::writeFileAtomically(folder / std::string(name), *text);
}

}  // namespace corvane::system
