#include "platform/foundation/DeviceDirectory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/BoundedFile.h"

namespace corvane::foundation {

namespace fs = std::filesystem;

namespace {
std::mutex& rootMutex() {
  static std::mutex m;
  return m;
}
fs::path& overrideRoot() {
  static fs::path p;
  return p;
}
}  // namespace

// The override wins over the environment. The lock is held only while it is read, and the path is
// returned by value, so a later setRoot does not change a path already handed out. When HOME is
// unset or empty, the fallback is /tmp.
fs::path DeviceDirectory::root() {
  {
    std::lock_guard lock(rootMutex());
    if (!overrideRoot().empty()) return overrideRoot();
  }
  if (const char* dir = std::getenv("CORVANE_DEVICE_DIR"); dir && *dir) return fs::path(dir);
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "corvane";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/tmp") / ".local" / "share" / "corvane";
}

void DeviceDirectory::setRoot(const fs::path& path) {
  std::lock_guard lock(rootMutex());
  overrideRoot() = path;
}

namespace {

// The stamp of "<name>.corrupt-<seconds>" or "<name>.corrupt-<seconds>-<n>" as (seconds, n),
// nullopt for any other name.
std::optional<std::pair<long long, long long>> asideStamp(std::string_view name,
                                                          std::string_view prefix) {
  // Example: prefix "db.corrupt-" and name "db.corrupt-50-2" give rest "50-2", dash 2, seconds 50
  // and n 2. "db.corrupt-50" has no dash and gives (50, 0), so it counts as older than its "-1"
  // sibling.
  if (!name.starts_with(prefix)) return std::nullopt;
  std::string_view rest = name.substr(prefix.size());
  auto number = [](std::string_view digits) -> std::optional<long long> {
    // Only digits, and at most 18 of them, so std::stoll cannot overflow a long long. An empty
    // part, a sign or a space gives nullopt.
    if (digits.empty() || digits.size() > 18 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
      return std::nullopt;
    return std::stoll(std::string(digits));
  };
  const auto dash = rest.find('-');
  const auto seconds = number(rest.substr(0, dash));
  if (!seconds) return std::nullopt;
  if (dash == std::string_view::npos) return std::pair{*seconds, 0LL};
  const auto n = number(rest.substr(dash + 1));
  if (!n) return std::nullopt;
  return std::pair{*seconds, *n};
}

// Removes all but the newest DeviceDirectory::kKeptAside files kept aside for `file`.
void removeOldAside(const fs::path& file) {
  // A folder that cannot be listed, or an error partway through, ends the scan with what was found
  // so far. Other files' names never match the prefix.
  const std::string prefix = file.filename().string() + ".corrupt-";
  std::vector<std::pair<std::pair<long long, long long>, fs::path>> kept;
  std::error_code ec;
  for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (auto stamp = asideStamp(name, prefix)) kept.emplace_back(*stamp, it->path());
  }
  if (kept.size() <= static_cast<std::size_t>(DeviceDirectory::kKeptAside)) return;
  // Sorted newest first by (seconds, n). With five files kept aside and kKeptAside 3, the entries
  // at positions 3 and 4 are unlinked.
  std::sort(kept.begin(), kept.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t i = DeviceDirectory::kKeptAside; i < kept.size(); ++i) {
    ::unlink(kept[i].second.c_str());
    // A database kept aside keeps its write-ahead log beside it.
    ::unlink((kept[i].second.string() + "-wal").c_str());
  }
}

}  // namespace

Result<fs::path> DeviceDirectory::moveAside(const fs::path& file, double now) {
  // Example: now 120.7 gives ".corrupt-120". If that name exists, the loop tries ".corrupt-120-1",
  // then "-2", until access reports a free name.
  const std::string stamp = ".corrupt-" + std::to_string(static_cast<long long>(std::floor(now)));
  fs::path aside = file;
  aside += stamp;
  for (int n = 1; ::access(aside.c_str(), F_OK) == 0; ++n) {
    aside = file;
    aside += stamp + "-" + std::to_string(n);
  }
  // The rename stays within the same folder. On failure the file stays where it was and nothing is
  // pruned.
  if (::rename(file.c_str(), aside.c_str()) != 0) {
    return makeError(ErrorKind::Io, std::string("cannot move aside: ") + std::strerror(errno));
  }
  // Pruning runs after the rename, so the file just set aside is among those counted.
  removeOldAside(file);
  return aside;
}

Status DeviceDirectory::ensureDirectory(const fs::path& dir) {
  if (dir.empty()) return makeError(ErrorKind::InvalidInput, "empty directory path");
  auto refused = [&dir](int err) {
    return makeError(ErrorKind::Io,
                     "cannot create directory " + dir.string() + ": " + std::strerror(err), err);
  };
  struct stat info {};
  // A path that exists is accepted only as a directory; a regular file there gives ENOTDIR.
  if (::stat(dir.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? ok() : refused(ENOTDIR);
  // Only a missing folder is made; a loop of links, a name too long or a file on the way is
  // named as it is.
  if (errno != ENOENT) return refused(errno);
  // Parents are made first, by recursion. The test stops at the root, whose parent path is itself,
  // and at a relative name with no parent.
  if (dir.has_parent_path() && dir.parent_path() != dir) {
    auto parent = ensureDirectory(dir.parent_path());
    if (!parent) return parent;
  }
  // Mode 0700 limits each folder made here to its owner.
  if (::mkdir(dir.c_str(), 0700) != 0) {
    const int err = errno;
    // Another process may have made it meanwhile.
    if (err != EEXIST || ::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
      return refused(err);
  }
  return ok();
}

Status DeviceDirectory::checkWritable() {
  // root() is read once, so the folder that is made and the folder that is probed are the same
  // even if setRoot runs meanwhile.
  const fs::path dir = root();
  if (auto made = ensureDirectory(dir); !made) return made;
  // Mode bits do not stop root, so the folder is tried rather than asked about.
  const fs::path probe = dir / (".probe." + std::to_string(::getpid()));
  // The probe's name carries the pid, and O_EXCL refuses an existing name, so two processes
  // checking at once never share one probe.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    const int err = errno;
    return makeError(
        ErrorKind::Io,
        "cannot write in the device directory " + dir.string() + ": " + std::strerror(err), err);
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return ok();
}

Status DeviceDirectory::writeFileAtomically(const fs::path& file, std::string_view bytes,
                                            Durability durability) {
  // The temporary lives beside the file, because rename replaces a file atomically only within one
  // file system.
  auto made = ensureDirectory(file.parent_path());
  if (!made) return made;
  static std::atomic<unsigned> counter{0};
  fs::path temp = file;
  // Example: file "a.json" in process 42 with counter 7 writes "a.json.tmp.42.7", the shape
  // removeStaleTemporaries matches. The atomic counter keeps the threads of one process apart.
  temp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    return makeError(ErrorKind::Io,
                     "cannot write file " + file.string() + ": " + std::strerror(errno));
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  // write may take fewer bytes than asked, so the loop advances by what was written and retries on
  // EINTR.
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      return makeError(ErrorKind::Io,
                       "cannot write file " + file.string() + ": " + std::strerror(err));
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  // With visible, the data may still be only in memory when the rename publishes it.
  if (durability == Durability::onDisk) ::fsync(fd);
  ::close(fd);
  // Readers see either the old file or the whole new one. On failure the temporary is removed and
  // the old file stays.
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return makeError(ErrorKind::Io,
                     "cannot replace file " + file.string() + ": " + std::strerror(err));
  }
  return ok();
}

namespace {
// "<digits>.<digits>" and nothing else.
bool isPidAndCounter(std::string_view text) {
  const auto dot = text.find('.');
  // Examples: "12.3" passes; "12.", ".3" and "123" fail, and "1.2.3" fails because its second part
  // holds a dot.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size()) return false;
  auto digits = [](std::string_view part) {
    return part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return digits(text.substr(0, dot)) && digits(text.substr(dot + 1));
}
}  // namespace

int DeviceDirectory::removeStaleTemporaries(const fs::path& file, double olderThanSeconds) {
  // The prefix ends in a dot, so sweeping "a.json" never touches the temporaries of "a.jsonx".
  const std::string prefix = file.filename().string() + ".";
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  int removed = 0;
  // Stepped with an error code: a folder that cannot be read further ends the sweep, it does
  // not throw.
  std::error_code ec;
  for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // rfind takes the last ".tmp.", which may not start before the prefix's closing dot. For
    // prefix "a.json." (7 characters), "a.json.tmp.42.7" (tmp 6) and "a.json.x.tmp.42.7" both
    // match.
    const auto tmp = name.rfind(".tmp.");
    if (tmp == std::string::npos || tmp + 1 < prefix.size() ||
        !isPidAndCounter(std::string_view(name).substr(tmp + 5))) {
      continue;
    }
    struct stat st {};
    // lstat never follows a link, so only regular files are removed.
    if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // The age in seconds runs from the file's last change to the wall clock now. A file changed
    // within olderThanSeconds, such as a writer's current temporary, is left alone.
    const double age = static_cast<double>(now.tv_sec - st.st_mtim.tv_sec) +
                       static_cast<double>(now.tv_nsec - st.st_mtim.tv_nsec) / 1e9;
    if (age > olderThanSeconds && ::unlink(entry.path().c_str()) == 0) ++removed;
  }
  return removed;
}

Result<std::string> DeviceDirectory::readFile(const fs::path& file, std::size_t maxBytes) {
  auto bytes = BoundedFile::open(file, maxBytes).read();
  // Success and NotFound pass through unchanged, with BoundedFile's own result.
  if (bytes || bytes.error().kind == ErrorKind::NotFound) return bytes;
  // Anything else (no permission, a loop of links, a FIFO, a file past the bound) is named
  // with its reason, so a message can say why a file that is there was not used.
  const Error& error = bytes.error();
  // The kind and the errno code are kept; only the message gains the path.
  return makeError(error.kind, "cannot read " + file.string() + ": " + error.message, error.code);
}

}  // namespace corvane::foundation
