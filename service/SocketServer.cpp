#include "service/SocketServer.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

#include "service/RequestFramer.h"

namespace corvane::service {

using foundation::ErrorKind;
using foundation::makeError;
using foundation::Result;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kBacklog = 512;
// epoll keys that are not connections.
constexpr std::uint64_t kListenKey = ~std::uint64_t{0};
constexpr std::uint64_t kStopKey = kListenKey - 1;
constexpr std::uint64_t kWakeKey = kListenKey - 2;

constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
// After an answer that refused a body, what the peer still sends is read away for a moment
// so that the answer reaches it instead of a reset.
constexpr milliseconds kDrainTime(1000);
constexpr milliseconds kDrainSilence(200);
constexpr std::size_t kMaxDrainBytes = 4 << 20;
// A full descriptor table: try accepting again after this pause instead of spinning.
constexpr milliseconds kAcceptPause(100);
// Connections accepted in one go before the loop turns to the events of those it holds: a
// burst of newcomers must not close one another before their hellos have been read.
constexpr std::size_t kAcceptBatch = 32;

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

bool addToEpoll(int epollFd, int fd, std::uint64_t key) {
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.u64 = key;
  return epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event) == 0;
}

}  // namespace

struct SocketServer::Connection {
  enum class Phase { Handshake, Reading, Processing, Writing, Draining };

  Connection(std::uint64_t key, int fd, const TlsContext& context, std::size_t maxPayloadBytes)
      : id(key), tls(fd, context), framer(maxPayloadBytes) {}

  Clock::time_point wakeAt() const {
    if (phase == Phase::Processing) return Clock::time_point::max();
    const auto at = std::min(deadline, idleUntil);
    return phase == Phase::Reading && !framer.headComplete() ? std::min(at, headUntil) : at;
  }
  // Whether it waits for its peer to finish a handshake or a request, rather than for us.
  bool waitsForPeer() const { return phase == Phase::Handshake || phase == Phase::Reading; }
  std::uint64_t id;
  TlsConnection tls;
  RequestFramer framer;
  bool spoken = false;  // its peer has said hello (see ServerLimits)
  Phase phase = Phase::Handshake;
  std::string input;  // the current request as far as it came, and any after it
  std::string output;
  std::size_t written = 0;
  std::uint32_t events = 0;
  bool watched = false;
  std::size_t served = 0;
  bool started = false;  // the current request's first byte came
  bool continueSent = false;
  bool keepOpen = false;
  bool refusedBody = false;
  std::size_t drained = 0;
  Clock::time_point deadline;   // the request's whole time
  Clock::time_point idleUntil;  // the silence allowed now (the handshake's time, in it)
  Clock::time_point headUntil;  // the current request's head must have come by then
  Clock::time_point acceptedAt;
  // When it last took a step while waiting for its peer (its hello, its handshake done, an
  // answer written): when the connections reach their bound, the one that has gone longest
  // without a step gives way first. A real client takes each step within milliseconds; a
  // half-open, idle or trickling one stops taking them.
  Clock::time_point steppedAt;
  // As filed in the server's queues.
  Clock::time_point scheduled = Clock::time_point::max();
  std::optional<Clock::time_point> filedWaiting;
};

SocketServer::SocketServer(Handler handler, const TlsContext& tls, ServerLimits limits, Cheap cheap)
    : handler_(std::move(handler)), cheap_(std::move(cheap)), tls_(tls), limits_(limits) {
  if (pipe2(stopPipe_, O_CLOEXEC | O_NONBLOCK) != 0) stopPipe_[0] = stopPipe_[1] = -1;
  epollFd_ = epoll_create1(EPOLL_CLOEXEC);
  wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

SocketServer::~SocketServer() {
  stop();
  connections_.clear();
  for (int fd : {listenFd_, epollFd_, wakeFd_, stopPipe_[0], stopPipe_[1]})
    if (fd >= 0) ::close(fd);
}

Result<int> SocketServer::bind(const std::string& host, int port) {
  const std::string where = host + ":" + std::to_string(port);
  if (stopPipe_[0] < 0 || epollFd_ < 0 || wakeFd_ < 0)
    return makeError(ErrorKind::Io,
                     std::string("cannot listen on ") + where + ": " + std::strerror(errno));
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  if (int error = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
      error != 0)
    return makeError(ErrorKind::Io, "cannot listen on " + where + ": " + gai_strerror(error));
  int lastError = 0;
  for (addrinfo* candidate = found; candidate && listenFd_ < 0; candidate = candidate->ai_next) {
    int fd = ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                      candidate->ai_protocol);
    if (fd < 0) {
      lastError = errno;
      continue;
    }
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, candidate->ai_addr, candidate->ai_addrlen) == 0 && ::listen(fd, kBacklog) == 0) {
      listenFd_ = fd;
    } else {
      lastError = errno;
      ::close(fd);
    }
  }
  freeaddrinfo(found);
  if (listenFd_ < 0)
    return makeError(ErrorKind::Io, "cannot listen on " + where + ": " + std::strerror(lastError));
  return portOf(listenFd_);
}

void SocketServer::run() {
  if (listenFd_ < 0 || !addToEpoll(epollFd_, listenFd_, kListenKey) ||
      !addToEpoll(epollFd_, stopPipe_[0], kStopKey) || !addToEpoll(epollFd_, wakeFd_, kWakeKey))
    return;
  {
    std::lock_guard lock(mutex_);
    workersEnd_ = false;
  }
  for (std::size_t i = 0; i < std::max<std::size_t>(limits_.workers, 1); ++i)
    workers_.emplace_back([this] { work(); });

  Clock::time_point resumeAccepting{};
  epoll_event events[64];
  while (!stopping_ || !connections_.empty()) {
    // Wake for the earliest time a connection runs out, at least once a second.
    auto next = Clock::now() + seconds(1);
    if (!timers_.empty()) next = std::min(next, timers_.begin()->first);
    if (!accepting_ && !stopping_) next = std::min(next, resumeAccepting);
    const auto wait = std::chrono::ceil<milliseconds>(next - Clock::now()).count();
    const int ready = epoll_wait(epollFd_, events, 64, static_cast<int>(std::max<long>(wait, 0)));
    if (ready < 0 && errno != EINTR) break;
    for (int i = 0; i < ready; ++i) {
      const std::uint64_t key = events[i].data.u64;
      if (key == kStopKey) {
        if (!stopping_) {
          stopping_ = true;
          epoll_ctl(epollFd_, EPOLL_CTL_DEL, listenFd_, nullptr);
          epoll_ctl(epollFd_, EPOLL_CTL_DEL, stopPipe_[0], nullptr);
          // What is not being answered ends now; answers in progress are still written.
          std::vector<Connection*> idle;
          for (auto& [id, connection] : connections_)
            if (connection->phase != Connection::Phase::Processing &&
                connection->phase != Connection::Phase::Writing)
              idle.push_back(connection.get());
          for (Connection* connection : idle) close(*connection);
        }
      } else if (key == kListenKey) {
        acceptAll();
        if (!accepting_) resumeAccepting = Clock::now() + kAcceptPause;
      } else if (key == kWakeKey) {
        collectAnswers();
      } else if (auto found = connections_.find(key); found != connections_.end()) {
        onEvent(*found->second);
        if (found = connections_.find(key); found != connections_.end()) reschedule(*found->second);
      }
    }
    expire();
    if (!accepting_ && !stopping_ && Clock::now() >= resumeAccepting) {
      accepting_ = addToEpoll(epollFd_, listenFd_, kListenKey);
      if (!accepting_) resumeAccepting = Clock::now() + kAcceptPause;
    }
  }
  connections_.clear();
  timers_.clear();
  silent_.clear();
  waiting_.clear();
  buffered_ = 0;
  {
    std::lock_guard lock(mutex_);
    workersEnd_ = true;
    for (std::condition_variable* worker : idle_) worker->notify_one();
    idle_.clear();
  }
  for (auto& worker : workers_) worker.join();
  workers_.clear();
}

void SocketServer::stop() {
  if (stopPipe_[1] < 0) return;
  // Async-signal-safe, and harmless more than once: the pipe stays readable.
  const char byte = 1;
  [[maybe_unused]] auto written = ::write(stopPipe_[1], &byte, 1);
}

void SocketServer::acceptAll() {
  std::size_t taken = 0;
  while (true) {
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        // No descriptor free: stop listening for a moment rather than be woken at once again.
        epoll_ctl(epollFd_, EPOLL_CTL_DEL, listenFd_, nullptr);
        accepting_ = false;
        return;
      }
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      continue;  // the peer left already: try the next one
    }
    // Silent connections cost no TLS: past their bound the oldest goes, whatever comes.
    if (silent_.size() >= limits_.maxSilentConnections) closeFirst(silent_);
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const std::uint64_t id = nextId_++;
    auto connection = std::make_unique<Connection>(id, fd, tls_, limits_.maxPayloadBytes);
    const auto now = Clock::now();
    // Silent, it may wait out one request's time, which the handshake and the first request
    // share: a client may take seconds before its hello (loading a large CA bundle, say).
    connection->deadline = now + seconds(limits_.requestTimeoutSeconds);
    connection->idleUntil = connection->deadline;
    connection->acceptedAt = now;
    Connection& added = *connection;
    connections_.emplace(id, std::move(connection));
    silent_.emplace(now, id);
    watch(added, EPOLLIN);
    reschedule(added);
    // The rest waits for the next turn of the loop, after the events of those held.
    if (++taken == kAcceptBatch) return;
  }
}

bool SocketServer::admit(Connection& connection) {
  silent_.erase({connection.acceptedAt, connection.id});
  connection.spoken = true;
  connection.steppedAt = Clock::now();
  // From its hello on, the handshake has a short time of its own.
  connection.idleUntil = connection.steppedAt + seconds(limits_.handshakeTimeoutSeconds);
  // Not yet among the waiting: it never makes room for itself.
  if (connections_.size() - silent_.size() > limits_.maxConnections && !closeFirst(waiting_)) {
    close(connection);
    return false;
  }
  return true;
}

bool SocketServer::closeFirst(const Queue& queue) {
  if (queue.empty()) return false;
  const auto found = connections_.find(queue.begin()->second);
  if (found == connections_.end()) return false;
  close(*found->second);
  return true;
}

void SocketServer::reschedule(Connection& connection) {
  const auto wake = connection.wakeAt();
  if (wake != connection.scheduled) {
    if (connection.scheduled != Clock::time_point::max())
      timers_.erase({connection.scheduled, connection.id});
    if (wake != Clock::time_point::max()) timers_.emplace(wake, connection.id);
    connection.scheduled = wake;
  }
  const auto waiting = connection.spoken && connection.waitsForPeer()
                           ? std::optional<Clock::time_point>(connection.steppedAt)
                           : std::nullopt;
  if (waiting != connection.filedWaiting) {
    if (connection.filedWaiting) waiting_.erase({*connection.filedWaiting, connection.id});
    if (waiting) waiting_.emplace(*waiting, connection.id);
    connection.filedWaiting = waiting;
  }
}

void SocketServer::watch(Connection& connection, std::uint32_t events) {
  if (connection.watched && connection.events == events) return;
  epoll_event event{};
  event.events = events;
  event.data.u64 = connection.id;
  const int fd = connection.tls.fd();
  if (events == 0) {
    if (connection.watched) epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    connection.watched = false;
  } else {
    epoll_ctl(epollFd_, connection.watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &event);
    connection.watched = true;
  }
  connection.events = events;
}

void SocketServer::onEvent(Connection& connection) {
  using Phase = Connection::Phase;
  switch (connection.phase) {
    case Phase::Handshake: {
      const bool silent = !connection.spoken;
      // No room to be made: closed before any TLS is spent on it.
      if (silent && connections_.size() - silent_.size() >= limits_.maxConnections &&
          waiting_.empty())
        return close(connection);
      const auto step = connection.tls.handshake();
      if (silent && step != TlsConnection::Step::Failed && step != TlsConnection::Step::Closed) {
        // It speaks once its whole hello has come; a part of one, or bytes that are no hello,
        // make no room.
        if (!connection.tls.heardHello()) return watch(connection, EPOLLIN);
        if (!admit(connection)) return;
      }
      switch (step) {
        case TlsConnection::Step::Done: {
          connection.phase = Phase::Reading;
          connection.steppedAt = Clock::now();
          // Until its first byte the first request may wait for the time of its head.
          connection.headUntil = Clock::now() + seconds(limits_.headTimeoutSeconds);
          connection.idleUntil = connection.headUntil;
          readRequest(connection);
          return;
        }
        // The handshake keeps the time it was given when the connection was accepted.
        case TlsConnection::Step::WantRead:
          return watch(connection, EPOLLIN);
        case TlsConnection::Step::WantWrite:
          return watch(connection, EPOLLOUT);
        default:
          return close(connection);
      }
    }
    case Phase::Reading:
      return readRequest(connection);
    case Phase::Writing:
      return writeAnswer(connection);
    case Phase::Draining:
      return drain(connection);
    case Phase::Processing:
      return;
  }
}

void SocketServer::readRequest(Connection& connection) {
  while (true) {
    if (!connection.input.empty() && connection.framer.scan(connection.input))
      return startRequest(connection);
    if (connection.framer.expectsContinue() && !connection.continueSent) {
      // Best effort: a client that gets no go-ahead sends its body after a pause anyway.
      connection.continueSent = true;
      connection.output.append(kContinue);
      if (connection.tls.write(connection.output, connection.written) ==
          TlsConnection::Step::Done) {
        connection.output.clear();
        connection.written = 0;
      }
    }
    if (connection.input.size() >= limits_.maxRequestBytes) return close(connection);
    const std::size_t before = connection.input.size();
    const auto step =
        connection.tls.read(connection.input, limits_.maxRequestBytes - connection.input.size());
    const std::size_t got = connection.input.size() - before;
    buffered_ += got;
    if (got > 0) {
      if (buffered_ > limits_.maxBufferedBytes) return close(connection);
      const auto now = Clock::now();
      if (!connection.started) {
        connection.started = true;
        if (connection.served > 0)
          connection.deadline = now + seconds(limits_.requestTimeoutSeconds);
      }
      connection.idleUntil = now + seconds(limits_.readTimeoutSeconds);
    }
    if (!goOn(connection, step)) return;
  }
}

bool SocketServer::goOn(Connection& connection, TlsConnection::Step step) {
  switch (step) {
    case TlsConnection::Step::Done:
      return true;
    case TlsConnection::Step::WantRead:
      watch(connection, EPOLLIN);
      return false;
    case TlsConnection::Step::WantWrite:
      watch(connection, EPOLLOUT);
      return false;
    default:
      close(connection);
      return false;
  }
}

void SocketServer::startRequest(Connection& connection) {
  connection.phase = Connection::Phase::Processing;
  // Not watched while a worker answers: a peer that hangs up meanwhile is noticed after.
  watch(connection, 0);
  const std::string_view request =
      std::string_view(connection.input).substr(0, connection.framer.end());
  const bool last = connection.served + 1 >= limits_.keepAliveMaxRequests || stopping_;
  if (cheap_ && cheap_(request)) return answered(connection, answer(request, last));
  Job job{connection.id, std::string(request), last};
  std::condition_variable* worker = nullptr;
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (!idle_.empty()) {
      worker = idle_.back();
      idle_.pop_back();
    }
  }
  // Workers only end after this thread stops handing out jobs, so the worker is still there.
  if (worker) worker->notify_one();
}

SocketServer::Answer SocketServer::answer(std::string_view request, bool last) {
  try {
    return handler_(request, last);
  } catch (...) {
    return {};  // nothing to say: the connection just closes
  }
}

void SocketServer::work() {
  // Jobs go to the worker that became idle last, not in turn: its caches (the key, the
  // answer's buffers) are still warm and it likely still has its core. Taking turns among
  // eight workers made a weather answer cost about a fifth more processor time.
  std::condition_variable wake;
  while (true) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      while (!workersEnd_ && jobs_.empty()) {
        idle_.push_back(&wake);
        wake.wait(lock);
        // A wake-up nobody sent leaves this worker in the list.
        std::erase(idle_, &wake);
      }
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    Answer result = answer(job.request, job.last);
    {
      std::lock_guard lock(mutex_);
      done_.push_back({job.id, std::move(result)});
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
  }
}

void SocketServer::collectAnswers() {
  std::uint64_t count = 0;
  [[maybe_unused]] auto got = ::read(wakeFd_, &count, sizeof count);
  std::vector<Done> done;
  {
    std::lock_guard lock(mutex_);
    done.swap(done_);
  }
  for (Done& each : done) {
    if (auto found = connections_.find(each.id); found != connections_.end())
      answered(*found->second, std::move(each.answer));
    if (auto found = connections_.find(each.id); found != connections_.end())
      reschedule(*found->second);
  }
}

void SocketServer::answered(Connection& connection, Answer answer) {
  const std::size_t consumed = std::min(answer.consumed, connection.input.size());
  connection.input.erase(0, consumed);
  buffered_ -= consumed;
  connection.framer.reset();
  ++connection.served;
  std::string_view bytes = answer.bytes;
  // The go-ahead went out already; the worker's own would be a second one.
  if (connection.continueSent && bytes.substr(0, kContinue.size()) == kContinue)
    bytes.remove_prefix(kContinue.size());
  if (connection.output.empty() && bytes.size() == answer.bytes.size())
    connection.output = std::move(answer.bytes);  // the usual case: nothing to copy
  else
    connection.output.append(bytes);
  connection.keepOpen =
      answer.keepOpen && !stopping_ && connection.served < limits_.keepAliveMaxRequests;
  connection.refusedBody = answer.refusedBody;
  connection.phase = Connection::Phase::Writing;
  connection.idleUntil = Clock::now() + seconds(limits_.writeTimeoutSeconds);
  writeAnswer(connection);
}

void SocketServer::writeAnswer(Connection& connection) {
  const std::size_t before = connection.written;
  const auto step = connection.tls.write(connection.output, connection.written);
  const auto now = Clock::now();
  if (connection.written > before)
    connection.idleUntil = now + seconds(limits_.writeTimeoutSeconds);
  if (!goOn(connection, step)) return;
  // The answer came in as a string of its own; an idle connection keeps no copy of it.
  connection.output = std::string();
  connection.written = 0;
  if (!connection.keepOpen) {
    connection.tls.finish();
    if (!connection.refusedBody) return close(connection);
    connection.phase = Connection::Phase::Draining;
    connection.deadline = std::min(connection.deadline, now + kDrainTime);
    connection.idleUntil = now + kDrainSilence;
    return drain(connection);
  }
  connection.phase = Connection::Phase::Reading;
  connection.continueSent = false;
  connection.steppedAt = now;
  connection.headUntil = now + seconds(limits_.headTimeoutSeconds);
  // Bytes of the next request may be here already; else it may wait a short while.
  connection.started = !connection.input.empty();
  if (connection.started) {
    connection.deadline = now + seconds(limits_.requestTimeoutSeconds);
    connection.idleUntil = now + seconds(limits_.readTimeoutSeconds);
  } else {
    connection.deadline = now + seconds(limits_.keepAliveTimeoutSeconds);
    connection.idleUntil = connection.deadline;
  }
  readRequest(connection);
}

void SocketServer::drain(Connection& connection) {
  while (connection.drained < kMaxDrainBytes) {
    switch (connection.tls.discard(connection.drained)) {
      case TlsConnection::Step::Done:
        connection.idleUntil = Clock::now() + kDrainSilence;
        continue;
      case TlsConnection::Step::WantRead:
        return watch(connection, EPOLLIN);
      default:
        return close(connection);
    }
  }
  close(connection);
}

void SocketServer::close(Connection& connection) {
  watch(connection, 0);
  if (connection.scheduled != Clock::time_point::max())
    timers_.erase({connection.scheduled, connection.id});
  if (!connection.spoken) silent_.erase({connection.acceptedAt, connection.id});
  if (connection.filedWaiting) waiting_.erase({*connection.filedWaiting, connection.id});
  buffered_ -= connection.input.size();
  connections_.erase(connection.id);
}

void SocketServer::expire() {
  const auto now = Clock::now();
  while (!timers_.empty() && timers_.begin()->first <= now) {
    const auto found = connections_.find(timers_.begin()->second);
    if (found == connections_.end()) {
      timers_.erase(timers_.begin());
      continue;
    }
    close(*found->second);
  }
}

}  // namespace corvane::service
