#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Result.h"
#include "platform/foundation/JsonLimits.h"
#include "platform/json/Value.h"

namespace corvane::foundation {

// A file this process did not just write, opened so that whatever another process, a user or
// an attacker left at its path costs a bounded read and never a wait: a FIFO nobody writes to,
// a link to /dev/zero or to a disk, a file of gigabytes.
//
// open() opens without blocking (O_NONBLOCK, O_NOCTTY, O_CLOEXEC; links are followed) and
// looks at what the descriptor names before a byte is read; read() takes at most the bound. A
// refused file stays open, so that moveAside() moves that very file and never one another
// process has put in its place since. Move-only; owns its descriptor. Any thread.
class BoundedFile {
 public:
  // Opens `path` to read at most `maxBytes`. state() is then ok, or
  //   NotFound  nothing is there, or a folder on the way is no folder
  //   Io        it is there but cannot be opened (no permission, a loop of links); errno as
  //             the error's code
  //   Refused   it is not a regular file (a FIFO, a device, a socket, a folder), or it holds
  //             more than maxBytes; the message says which
  static BoundedFile open(const std::filesystem::path& path, std::size_t maxBytes);

  // The JSON object in `file`, read within `limits` (its size, texts, nesting and lists).
  // nullopt when nothing is there or it cannot be opened: the caller uses its defaults. Also
  // nullopt when the file is refused (not a regular file, past the limits, not JSON, not a
  // JSON object, or not of the shape `shape` asks: it returns "" for an object it takes, else
  // the reason): then one console line "<label> refused (<reason>); moved aside as <name>"
  // says so, and the file is moved aside (moveAside) so that the next start is clean.
  using ShapeCheck = std::function<std::string(const json::Value& value)>;
  static std::optional<json::Value> readJsonObject(const std::filesystem::path& file,
                                                   const JsonLimits& limits, std::string_view label,
                                                   const ShapeCheck& shape = {});

  // The JSON object readJsonObject takes from `text`, or the reason it refuses it (Refused):
  // what a writer checks before it writes a file of that kind, so that it never writes what
  // its own reader moves aside.
  static Result<json::Value> parseJsonObject(std::string_view text, const JsonLimits& limits,
                                             const ShapeCheck& shape = {});

  BoundedFile(BoundedFile&& other) noexcept;
  BoundedFile& operator=(BoundedFile&& other) noexcept;
  ~BoundedFile();
  BoundedFile(const BoundedFile&) = delete;
  BoundedFile& operator=(const BoundedFile&) = delete;

  const Status& state() const { return state_; }
  bool refused() const { return !state_ && state_.error().kind == ErrorKind::Refused; }
  const std::filesystem::path& path() const { return path_; }
  // What the descriptor names; meaningful whenever a file was opened, a refused one too.
  const struct stat& info() const { return info_; }

  // The whole file: Refused when it has grown past the bound since it was opened, Io when a
  // read fails, and the open's error when it did not open.
  Result<std::string> read();
  // Hands the descriptor to the caller, who closes it; -1 when none is open.
  int release();

  // Moves the file aside as "<name>.corrupt-<whole seconds of now>", but only while its path
  // still names the file opened here (see below).
  std::string moveAside(double now) const;
  // Moves `path` aside (DeviceDirectory::moveAside) while it still names the file `opened`
  // describes: another process may have moved it meanwhile or put a good one in its place,
  // which is then the next reader's to judge. Returns the end of the one console line the
  // caller prints: "; moved aside as <new name>", "; cannot move aside: <reason>", or "" when
  // the path names another file now (or none).
  static std::string moveAside(const std::filesystem::path& path, const struct stat& opened,
                               double now);

 private:
  BoundedFile(std::filesystem::path path, std::size_t maxBytes);

  std::filesystem::path path_;
  std::size_t maxBytes_;
  int fd_ = -1;
  struct stat info_ {};
  Status state_ = ok();
};

}  // namespace corvane::foundation
