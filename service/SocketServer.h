#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/Result.h"
#include "service/TlsConnection.h"

namespace corvane::service {

// Bounds on what one client may send and how long it may take.
struct ServerLimits {
  // A request body (after any content coding is undone): larger ones get 413 before more of
  // them is read, however they are framed.
  std::size_t maxPayloadBytes = 64 * 1024;
  std::size_t maxHeaderCount = 64;
  // What one request may put on the wire in all (request line, headers, chunk framing,
  // compressed body); past it the connection is dropped.
  std::size_t maxRequestBytes = 1024 * 1024;
  // A connection's TLS handshake must be done this long after its hello came (a client may
  // load its CA bundle between its hello and the rest: seconds for one of some MB on a busy
  // machine), and a request's head (its request line and headers) this long after the
  // connection was ready for it (its handshake done, or the answer before it written),
  // however the bytes trickle. Before its hello a connection is silent, and may stay so for
  // one request's time; the handshake and the first request share that time too.
  int handshakeTimeoutSeconds = 8;
  int headTimeoutSeconds = 5;
  int readTimeoutSeconds = 5;   // silence in the middle of a request
  int writeTimeoutSeconds = 5;  // a peer that does not take the answer
  // A request's whole time, from its first byte (or the connection's arrival) until its
  // answer is written.
  int requestTimeoutSeconds = 10;
  std::size_t keepAliveMaxRequests = 100;
  int keepAliveTimeoutSeconds = 2;
  // Threads that answer whole requests. They never wait for a client: requests are read
  // and answers written by the event loop.
  std::size_t workers = 8;
  // Connections held at once. Every local client (the app, each extension's runner, and
  // any other local process) comes from 127.0.0.1, so no bound may let one of them keep the
  // others out: a new connection is never refused while a held one only waits for its peer.
  //
  // Until its peer has sent its whole TLS hello a connection is silent, and silent ones have a
  // bound of their own: past it, the oldest silent one is closed for the newcomer (no TLS is
  // spent on either). A real client says hello at once, so a flood of silent connections
  // never reaches it. Once it has said hello, a connection counts towards maxConnections: past
  // it, of the connections that wait for their peer (a handshake under way or done, an idle
  // connection, a request that trickles) the one that has gone longest without a step (its
  // hello, its handshake done, an answer written) is closed to make room; a real client takes
  // each step within milliseconds. Only when every one is being answered is the newcomer
  // closed at once, before any TLS is spent on it.
  std::size_t maxConnections = 1024;
  std::size_t maxSilentConnections = 2048;
  // Request bytes held for all connections together; the connection that would pass it is
  // dropped, so many half-sent requests cannot take the memory.
  std::size_t maxBufferedBytes = 64u << 20;
};

// Accepts TLS connections and serves HTTP/1.1 requests on them. One thread runs an event
// loop (epoll) that does every handshake, read and write without blocking; a request is
// handed to one of a fixed set of workers only once it has arrived whole, so idle, slow or
// trickling clients hold no worker, only a little memory, and each is bounded by the
// ServerLimits times. The worker's answer goes back to the loop to be written. Requests the
// `cheap` test accepts are answered on the loop thread at once.
//
// bind() and run() on one thread; stop() from any thread (and from a signal handler), also
// more than once.
class SocketServer {
 public:
  struct Answer {
    std::string bytes;         // everything to write back
    std::size_t consumed = 0;  // request bytes the answer used up
    bool keepOpen = false;     // the connection can carry another request
    bool refusedBody = false;  // a body may still be coming; read it away before closing
  };
  // Answers one complete request; called on a worker thread. `last`: the connection will
  // not carry another request.
  using Handler = std::function<Answer(std::string_view request, bool last)>;
  // Whether a complete request is cheap enough to answer on the loop thread itself, which
  // saves two hand-overs between threads; what may take longer goes to a worker.
  using Cheap = std::function<bool(std::string_view request)>;

  SocketServer(Handler handler, const TlsContext& tls, ServerLimits limits, Cheap cheap = {});
  ~SocketServer();
  SocketServer(const SocketServer&) = delete;
  SocketServer& operator=(const SocketServer&) = delete;

  // Listens on `host` (an address or a name); port 0 picks a free port. Returns the port.
  foundation::Result<int> bind(const std::string& host, int port);
  // Serves until stop(); then answers the requests in progress and returns.
  void run();
  void stop();

 private:
  struct Connection;
  struct Job {
    std::uint64_t id;
    std::string request;
    bool last;
  };
  struct Done {
    std::uint64_t id;
    Answer answer;
  };

  void work();
  Answer answer(std::string_view request, bool last);
  void acceptAll();
  void onEvent(Connection& connection);
  void readRequest(Connection& connection);
  void startRequest(Connection& connection);
  void answered(Connection& connection, Answer answer);
  void writeAnswer(Connection& connection);
  void drain(Connection& connection);
  void close(Connection& connection);
  // Files the connection's next wake-up and whether, and since when, it waits for its peer;
  // called after anything that may have changed them.
  void reschedule(Connection& connection);
  // Its hello has come: it now counts towards maxConnections (see ServerLimits). False when it
  // was closed, there being no room for it.
  bool admit(Connection& connection);
  // Closes the first connection of `queue`; false when there is none.
  using Queue = std::set<std::pair<std::chrono::steady_clock::time_point, std::uint64_t>>;
  bool closeFirst(const Queue& queue);
  void watch(Connection& connection, std::uint32_t events);
  // True when the step is done; else waits for what it wants, or closes after a failure.
  bool goOn(Connection& connection, TlsConnection::Step step);
  void expire();
  void collectAnswers();

  Handler handler_;
  Cheap cheap_;
  const TlsContext& tls_;
  ServerLimits limits_;
  int listenFd_ = -1;
  int stopPipe_[2] = {-1, -1};
  int epollFd_ = -1;
  int wakeFd_ = -1;  // eventfd: workers have answers

  // Loop thread only.
  std::unordered_map<std::uint64_t, std::unique_ptr<Connection>> connections_;
  // Each connection's next wake-up, earliest first.
  Queue timers_;
  // The silent connections, oldest first; and of the others, those that wait for their peer,
  // by the time of their last step.
  Queue silent_;
  Queue waiting_;
  std::uint64_t nextId_ = 1;
  std::size_t buffered_ = 0;
  bool stopping_ = false;
  bool accepting_ = true;

  std::mutex mutex_;
  // Idle workers, the one idle for the shortest time last: it takes the next job.
  std::vector<std::condition_variable*> idle_;
  std::deque<Job> jobs_;
  std::vector<Done> done_;
  bool workersEnd_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace corvane::service
