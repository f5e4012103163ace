#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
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
  int readTimeoutSeconds = 5;   // silence in the middle of a request
  int writeTimeoutSeconds = 5;  // a peer that does not take the answer
  // A request's whole time, from its first byte (or the connection's TLS handshake) until
  // its answer is written.
  int requestTimeoutSeconds = 10;
  std::size_t keepAliveMaxRequests = 100;
  int keepAliveTimeoutSeconds = 2;
  // Threads that answer whole requests. They never wait for a client: requests are read
  // and answers written by the event loop.
  std::size_t workers = 8;
  // Connections held at once, in all and from one client address: one client holding many
  // must leave room for the others. Every local client (the app, each extension's runner)
  // comes from 127.0.0.1, so the bound per address is far above what all of them use at once.
  std::size_t maxConnections = 1024;
  std::size_t maxConnectionsPerAddress = 256;
  // A connection past those bounds is answered "503 Service Unavailable" as soon as its TLS
  // handshake is done, and closed. At most this many such answers are under way at once, each
  // for at most refusalTimeoutSeconds; past that a connection is closed as soon as it is
  // accepted.
  std::size_t maxRefusals = 256;
  int refusalTimeoutSeconds = 2;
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
  void refuse(Connection& connection);
  void close(Connection& connection);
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
  // Connections held per client address (refusals are not counted), and refusals under way.
  std::unordered_map<std::string, std::size_t> perAddress_;
  std::size_t refusals_ = 0;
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
