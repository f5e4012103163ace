/*
 * Reads a file only when it is a regular file within a byte bound. open records the outcome in
 * state_, and read reports that outcome later. open cannot hang on a FIFO. read fills a buffer
 * sized at open and keeps reading past it, so growth after open is also held to the bound.
 * readJsonObject chains open, read and parseJsonObject; for a refused file it prints the reason
 * and moves the file aside, but only while the path still names the file that was opened. The
 * object owns its descriptor: a move transfers it, destruction closes it, and release hands it to
 * the caller.
 */
#include "platform/foundation/BoundedFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"

namespace corvane::foundation {

namespace fs = std::filesystem;

namespace {

// Called only once S_ISREG has failed, so it words just the kinds of non-regular files.
const char* kindOf(const struct stat& info) {
  if (S_ISFIFO(info.st_mode)) return "a FIFO";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
  if (S_ISSOCK(info.st_mode)) return "a socket";
  if (S_ISDIR(info.st_mode)) return "a folder";
  return "not a regular file";
}

Error tooLarge(std::size_t maxBytes) {
  return makeError(ErrorKind::Refused, "larger than " + std::to_string(maxBytes) + " bytes");
}

}  // namespace

BoundedFile::BoundedFile(fs::path path, std::size_t maxBytes)
    : path_(std::move(path)), maxBytes_(maxBytes) {}

// A file object is returned even on failure; the error waits in state_ until read or state is
// asked.
BoundedFile BoundedFile::open(const fs::path& path, std::size_t maxBytes) {
  BoundedFile file(path, maxBytes);
  // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever if none comes; a regular
  // file reads the same either way.
  file.fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file.fd_ < 0) {
    const int err = errno;
    // ENOENT and ENOTDIR become NotFound, so a missing path can be told apart from an Io failure,
    // which keeps its errno.
    if (err == ENOENT || err == ENOTDIR) {
      file.state_ = makeError(ErrorKind::NotFound, "no such file");
    } else {
      file.state_ = makeError(ErrorKind::Io, std::strerror(err), err);
    }
    return file;
  }
  if (::fstat(file.fd_, &file.info_) != 0) {
    const int err = errno;
    file.state_ = makeError(ErrorKind::Io, std::strerror(err), err);
  } else if (!S_ISREG(file.info_.st_mode)) {
    file.state_ = makeError(ErrorKind::Refused, kindOf(file.info_));
  } else if (static_cast<std::uintmax_t>(file.info_.st_size) > maxBytes) {
    file.state_ = tooLarge(maxBytes);
  }
  return file;
}

// The source's descriptor becomes -1, so its destructor cannot close the descriptor that now
// belongs to this object.
BoundedFile::BoundedFile(BoundedFile&& other) noexcept
    : path_(std::move(other.path_)),
      maxBytes_(other.maxBytes_),
      fd_(std::exchange(other.fd_, -1)),
      info_(other.info_),
      state_(std::move(other.state_)) {}

BoundedFile& BoundedFile::operator=(BoundedFile&& other) noexcept {
  // Without this check a self-move would close the descriptor and then keep it.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    path_ = std::move(other.path_);
    maxBytes_ = other.maxBytes_;
    fd_ = std::exchange(other.fd_, -1);
    info_ = other.info_;
    state_ = std::move(other.state_);
  }
  return *this;
}

BoundedFile::~BoundedFile() {
  if (fd_ >= 0) ::close(fd_);
}

// Example: a file of 10 bytes at open with maxBytes_ 100 reads 10 bytes in place. If it has grown
// to 150 bytes, the extra bytes come through `more`, and the read is refused once the running
// total would pass 100.
Result<std::string> BoundedFile::read() {
  if (!state_) return state_.error();
  if (fd_ < 0) return makeError(ErrorKind::Io, "the file is no longer open");
  std::string bytes(static_cast<std::size_t>(info_.st_size), '\0');
  std::size_t got = 0;
  char more[4096];
  for (;;) {
    // Past the size it had when opened the file has grown; what it adds is taken up to the
    // bound.
    const bool inPlace = got < bytes.size();
    const ssize_t n = inPlace ? ::read(fd_, bytes.data() + got, bytes.size() - got)
                              : ::read(fd_, more, sizeof more);
    if (n < 0) {
      // An interrupted read is retried, not reported as an error.
      if (errno == EINTR) continue;
      const int err = errno;
      return makeError(ErrorKind::Io, std::strerror(err), err);
    }
    if (n == 0) break;
    if (!inPlace) {
      // The check comes before the append, so the string never holds more than maxBytes_ bytes.
      if (got + static_cast<std::size_t>(n) > maxBytes_) return tooLarge(maxBytes_);
      bytes.append(more, static_cast<std::size_t>(n));
    }
    got += static_cast<std::size_t>(n);
  }
  // A file that shrank meanwhile is read as far as it goes; its reader judges the rest.
  bytes.resize(got);
  return bytes;
}

// The caller now owns the descriptor; a later read() reports that the file is no longer open.
int BoundedFile::release() {
  return std::exchange(fd_, -1);
}

std::string BoundedFile::moveAside(double now) const {
  return moveAside(path_, info_, now);
}

// The device and inode are compared so that a file replaced at the path since it was opened is
// left in place. The returned text is meant to be appended to a message: it is empty when nothing
// was moved, and otherwise gives the new name or the reason the move failed.
std::string BoundedFile::moveAside(const fs::path& path, const struct stat& opened, double now) {
  struct stat current {};
  if (::stat(path.c_str(), &current) != 0 || current.st_dev != opened.st_dev ||
      current.st_ino != opened.st_ino) {
    return "";
  }
  auto aside = DeviceDirectory::moveAside(path, now);
  return aside ? "; moved aside as " + aside->filename().string() : "; " + aside.error().message;
}

std::optional<json::Value> BoundedFile::readJsonObject(const fs::path& file,
                                                       const JsonLimits& limits,
                                                       std::string_view label,
                                                       const ShapeCheck& shape) {
  BoundedFile opened = open(file, limits.maxBytes);
  // A missing file and I/O errors return nothing quietly and leave the file where it is; only a
  // Refused state goes on, so that read() can report it and the file can be moved aside.
  if (!opened.state() && !opened.refused()) return std::nullopt;
  auto refuse = [&](const std::string& reason) -> std::optional<json::Value> {
    Console::print(std::string(label) + " refused (" + reason + ")" +
                   opened.moveAside(MainLoop::main().now()));
    return std::nullopt;
  };
  auto bytes = opened.read();
  if (!bytes) {
    // A read that fails with I/O, rather than being refused, also leaves the file where it is.
    if (bytes.error().kind != ErrorKind::Refused) return std::nullopt;
    return refuse(bytes.error().message);
  }
  auto value = parseJsonObject(*bytes, limits, shape);
  if (!value) return refuse(value.error().message);
  return std::move(value).value();
}

// Every failure is Refused, so readJsonObject moves such a file aside. The limits are checked
// before parsing, and the shape only on a parsed object.
Result<json::Value> BoundedFile::parseJsonObject(std::string_view text, const JsonLimits& limits,
                                                 const ShapeCheck& shape) {
  auto refused = [](std::string reason) {
    return makeError(ErrorKind::Refused, std::move(reason));
  };
  if (auto bounded = limits.check(text); !bounded) return refused(bounded.error().message);
  auto value = json::tryParse(text);
  if (!value || !value->isObject()) return refused(value ? "not a JSON object" : "not JSON");
  if (shape) {
    // `shape` returns an empty string to accept the value, or otherwise the reason for refusing
    // it.
    if (std::string wrong = shape(*value); !wrong.empty()) return refused(std::move(wrong));
  }
  return std::move(value).value();
}

}  // namespace corvane::foundation
