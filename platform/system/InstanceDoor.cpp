/*
 * Keeps one running copy of a program reachable for URLs through a Unix socket. open probes for a
 * live holder by connecting, removes a stale socket, binds, listens and creates an eventfd; the
 * constructor then starts a thread running listen. listen polls the listening socket, the eventfd
 * and each pending connection together, waking at the nearest deadline. serve reads non-blocking
 * input and, for a complete acceptable line, queues arrived on the main loop and answers. The
 * destructor signals the eventfd, joins, closes and removes the socket. handOver is the client
 * side.
 */
#include "platform/system/InstanceDoor.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"

namespace corvane::system {

namespace fs = std::filesystem;
using foundation::ErrorKind;
using foundation::makeError;

namespace {

// How long a connected peer has to send its line.
constexpr int kLineTimeoutMs = 1000;

// Fails on an empty path or on one that, with its NUL, does not fit in sun_path.
std::optional<sockaddr_un> socketAddress(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.empty() || text.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

// A blocking connect. It serves both as the liveness probe in open and as the client in handOver;
// on failure the socket is closed and -1 returned.
int connectTo(const sockaddr_un& address) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Waits until `fd` is ready for `events` or `timeoutMs` passes; false on a timeout or error.
bool waitFor(int fd, short events, int timeoutMs) {
  // Each retry after EINTR restarts the full timeout, so the total wait can exceed timeoutMs.
  pollfd entry{fd, events, 0};
  int ready = 0;
  do {
    ready = ::poll(&entry, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

// MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE. A send of zero
// bytes is treated as failure.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Reads up to a line feed; nullopt on a timeout, an early end or a line too long.
std::optional<std::string> readLine(int fd, std::size_t limit, int timeoutMs) {
  // Bytes after the first line feed are discarded. limit is checked only after a chunk without a
  // line feed, so a line may exceed it by up to one buffer.
  std::string line;
  char buffer[512];
  while (true) {
    if (!waitFor(fd, POLLIN, timeoutMs)) return std::nullopt;
    const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    line.append(buffer, static_cast<std::size_t>(got));
    if (const auto end = line.find('\n'); end != std::string::npos) {
      line.resize(end);
      return line;
    }
    if (line.size() > limit) return std::nullopt;
  }
}

// iscntrl rejects tab, CR and DEL as well as the other low bytes.
bool acceptableURL(std::string_view url) {
  return !url.empty() && url.size() <= InstanceDoor::kMaxURLBytes &&
         std::none_of(url.begin(), url.end(),
                      [](char c) { return std::iscntrl(static_cast<unsigned char>(c)); });
}

}  // namespace

fs::path InstanceDoor::pathFor(std::string_view program) {
  return foundation::DeviceDirectory::systemDir() / (std::string(program) + ".door");
}

foundation::Result<std::unique_ptr<InstanceDoor>> InstanceDoor::open(
    const fs::path& path, std::function<void(std::string)> arrived) {
  const auto address = socketAddress(path);
  // Checked before anything is created on disk.
  if (!address) return makeError(ErrorKind::Io, "the door's path is too long for a socket");
  if (auto made = foundation::DeviceDirectory::ensureDirectory(path.parent_path()); !made)
    return made.error();

  std::error_code ec;
  // symlink_status sees a dangling symlink as existing; it then fails the socket test below with
  // Io.
  if (fs::exists(fs::symlink_status(path, ec))) {
    if (const int live = connectTo(*address); live >= 0) {
      ::close(live);
      return makeError(ErrorKind::Refused, "another copy of the program holds the door");
    }
    if (!fs::is_socket(fs::symlink_status(path, ec)))
      return makeError(ErrorKind::Io, "something other than a door stands at " + path.string());
    // Another copy starting at the same moment can bind between this removal and the bind below;
    // that case arrives as EADDRINUSE and is reported as Refused.
    fs::remove(path, ec);  // left behind by a copy that ended
  }

  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return makeError(ErrorKind::Io, std::string("socket: ") + std::strerror(errno));
  const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address));
  // errno is captured at once. The error reported is bind's when bind failed, and listen's
  // otherwise.
  const int bindError = errno;
  if (bound != 0 || ::listen(fd, 8) != 0) {
    const int err = bound != 0 ? bindError : errno;
    ::close(fd);
    if (err == EADDRINUSE)
      return makeError(ErrorKind::Refused, "another copy of the program holds the door");
    return makeError(ErrorKind::Io, std::string("cannot open the door: ") + std::strerror(err));
  }
  // Owner only (the peer's user is checked on every connection as well).
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, ec);
  // The counter starts at zero, and any write makes the descriptor readable, which ends listen.
  const int wake = ::eventfd(0, EFD_CLOEXEC);
  if (wake < 0) {
    ::close(fd);
    fs::remove(path, ec);
    return makeError(ErrorKind::Io, std::string("eventfd: ") + std::strerror(errno));
  }
  return std::unique_ptr<InstanceDoor>(new InstanceDoor(path, fd, wake, std::move(arrived)));
}

InstanceDoor::InstanceDoor(fs::path path, int listenFd, int wakeFd,
                           std::function<void(std::string)> arrived)
    : path_(std::move(path)), listenFd_(listenFd), wakeFd_(wakeFd), arrived_(std::move(arrived)) {
  // thread_ is the last member, so everything the thread touches is initialized before it starts.
  thread_ = std::thread([this] { listen(); });
}

InstanceDoor::~InstanceDoor() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof(one));
  // Joining before closing ensures listen never polls a closed descriptor.
  thread_.join();
  ::close(listenFd_);
  ::close(wakeFd_);
  std::error_code ec;
  fs::remove(path_, ec);
}

// deadline is fixed at accept time; line accumulates partial input across polls.
struct InstanceDoor::Connection {
  int fd;
  std::chrono::steady_clock::time_point deadline;
  std::string line;
};

void InstanceDoor::listen() {
  using Clock = std::chrono::steady_clock;
  std::vector<Connection> open;
  auto drop = [&open](std::size_t i) {
    ::close(open[i].fd);
    open.erase(open.begin() + static_cast<std::ptrdiff_t>(i));
  };
  while (true) {
    // Rebuilt on each pass. Index 0 is the listening socket, 1 the eventfd, and 2+i corresponds to
    // open[i].
    std::vector<pollfd> entries = {{listenFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    auto now = Clock::now();
    int timeoutMs = -1;
    for (const Connection& connection : open) {
      entries.push_back({connection.fd, POLLIN, 0});
      // Rounding up stops poll from waking just before a deadline, and past deadlines clamp to 0.
      // Deadlines 300.2 ms and 900 ms away give 301. With no connections the timeout stays -1 and
      // poll waits indefinitely.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(connection.deadline - now);
      const int ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
      timeoutMs = timeoutMs < 0 ? ms : std::min(timeoutMs, ms);
    }
    // Any error other than EINTR ends the loop, and the door stops serving.
    if (::poll(entries.data(), entries.size(), timeoutMs) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // The wake signal wins even over pending input. Open connections are then closed unanswered.
    if (entries[1].revents != 0) break;
    // Connections first (they were polled in this order); then the ones past their deadline,
    // which get the refusal a line that never came deserves.
    now = Clock::now();
    // Walking backwards lets drop(i) erase an entry without shifting the unvisited indices that
    // still match entries[i+2].
    for (std::size_t i = open.size(); i-- > 0;) {
      const short events = entries[i + 2].revents;
      if (events != 0 && serve(open[i])) {
        drop(i);
      } else if (now >= open[i].deadline) {
        writeAll(open[i].fd, "no\n");
        drop(i);
      }
    }
    if ((entries[0].revents & POLLIN) != 0) {
      // Non-blocking, so recv in serve returns EAGAIN instead of stalling the thread.
      const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) continue;
      ucred peer{};
      socklen_t size = sizeof(peer);
      // SO_PEERCRED gives the connecting process's uid.
      if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::getuid()) {
        ::close(fd);  // only the door's own user may knock
        continue;
      }
      // The front is the oldest because new connections are appended; it is closed without an
      // answer.
      if (open.size() == kMaxConnections) drop(0);
      open.push_back({fd, Clock::now() + std::chrono::milliseconds(kLineTimeoutMs), {}});
    }
  }
  for (std::size_t i = open.size(); i-- > 0;) drop(i);
}

// Drains until EAGAIN and returns false while the line is still incomplete.
bool InstanceDoor::serve(Connection& connection) {
  char buffer[512];
  while (true) {
    const ssize_t got = ::recv(connection.fd, buffer, sizeof(buffer), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;  // more to come
    // A return of zero means the peer closed before sending a line feed.
    if (got <= 0) {
      writeAll(connection.fd, "no\n");  // ended before its line
      return true;
    }
    connection.line.append(buffer, static_cast<std::size_t>(got));
    if (const auto end = connection.line.find('\n'); end != std::string::npos) {
      connection.line.resize(end);
      break;
    }
    // Reached only when no line feed has arrived yet. A chunk that contains one is cut there and
    // judged by acceptableURL.
    if (connection.line.size() > kMaxURLBytes) {
      writeAll(connection.fd, "no\n");
      return true;
    }
  }
  if (!acceptableURL(connection.line)) {
    writeAll(connection.fd, "no\n");
    return true;
  }
  // arrived_ is copied into the task, so the task does not depend on the door still existing when
  // it runs.
  foundation::MainLoop::main().async(
      [arrived = arrived_, url = std::move(connection.line)] { arrived(url); });
  // "ok" means the URL was queued, not that arrived has already run.
  writeAll(connection.fd, "ok\n");
  return true;
}

bool InstanceDoor::handOver(const fs::path& path, const std::string& url, double timeoutSeconds) {
  if (!acceptableURL(url)) return false;
  const auto address = socketAddress(path);
  if (!address) return false;
  const int fd = connectTo(*address);
  if (fd < 0) return false;
  // A negative timeout clamps to 0, and 2 s gives 2000 ms. The timeout covers only the reply,
  // since connect and send block.
  const int timeoutMs = static_cast<int>(std::lround(std::max(0.0, timeoutSeconds) * 1000));
  const bool sent = writeAll(fd, url + "\n");
  const auto answer = sent ? readLine(fd, 16, timeoutMs) : std::nullopt;
  ::close(fd);
  // A nullopt answer compares unequal to "ok", so timeouts and early ends give false.
  return answer == "ok";
}

}  // namespace corvane::system
