#include "service/SocketServer.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace corvane::service {

using foundation::ErrorKind;
using foundation::makeError;
using foundation::Result;

namespace {

constexpr int kBacklog = 128;

int portOf(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  if (address.ss_family == AF_INET)
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  if (address.ss_family == AF_INET6)
    return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  return 0;
}

}  // namespace

SocketServer::SocketServer(Handler handler, std::size_t workers, std::size_t maxWaiting)
    : handler_(std::move(handler)), workerCount_(workers), maxWaiting_(maxWaiting) {
  if (pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0) stopPipe_[0] = stopPipe_[1] = -1;
}

SocketServer::~SocketServer() {
  stop();
  for (auto& worker : workers_)
    if (worker.joinable()) worker.join();
  for (int fd : waiting_) ::close(fd);
  if (listenFd_ >= 0) ::close(listenFd_);
  for (int fd : stopPipe_)
    if (fd >= 0) ::close(fd);
}

Result<int> SocketServer::bind(const std::string& host, int port) {
  const std::string where = host + ":" + std::to_string(port);
  if (stopPipe_[0] < 0) return makeError(ErrorKind::Io, "cannot make the stop pipe");
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
    return makeError(ErrorKind::Io, "cannot listen on " + where);
  for (addrinfo* candidate = found; candidate && listenFd_ < 0; candidate = candidate->ai_next) {
    int fd = ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC,
                      candidate->ai_protocol);
    if (fd < 0) continue;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, candidate->ai_addr, candidate->ai_addrlen) == 0 && ::listen(fd, kBacklog) == 0) {
      listenFd_ = fd;
    } else {
      ::close(fd);
    }
  }
  freeaddrinfo(found);
  if (listenFd_ < 0) return makeError(ErrorKind::Io, "cannot listen on " + where);
  return portOf(listenFd_);
}

void SocketServer::run() {
  for (std::size_t i = 0; i < workerCount_; ++i) workers_.emplace_back([this] { work(); });
  pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
  while (true) {
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) break;
    if (fds[1].revents & POLLIN) break;
    if (!(fds[0].revents & POLLIN)) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) continue;  // the peer left already, or no descriptor free: try the next one
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (!enqueue(fd)) ::close(fd);
  }
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
  workers_.clear();
}

void SocketServer::stop() {
  if (stopPipe_[1] < 0) return;
  // Async-signal-safe, and harmless more than once: the pipe stays readable.
  const char byte = 1;
  [[maybe_unused]] auto written = ::write(stopPipe_[1], &byte, 1);
}

bool SocketServer::enqueue(int fd) {
  {
    std::lock_guard lock(mutex_);
    if (waiting_.size() >= maxWaiting_) return false;
    waiting_.push_back(fd);
  }
  wake_.notify_one();
  return true;
}

void SocketServer::work() {
  while (true) {
    int fd;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
      // Connections still waiting when the server stops are closed unserved.
      if (stopping_) return;
      fd = waiting_.front();
      waiting_.pop_front();
    }
    handler_(fd, stopPipe_[0]);
  }
}

}  // namespace corvane::service
