#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/foundation/Result.h"

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace corvane::service {

// The server side of TLS: certificate and key loaded once, shared by every connection.
// Thread-safe once made.
class TlsContext {
 public:
  static foundation::Result<TlsContext> fromFiles(const std::string& certificateFile,
                                                  const std::string& keyFile);
  SSL_CTX* get() const { return context_.get(); }

 private:
  struct Deleter {
    void operator()(SSL_CTX* context) const;
  };
  std::unique_ptr<SSL_CTX, Deleter> context_;
};

// One accepted connection spoken over TLS on a non-blocking socket, owned by the worker
// thread that serves it. Every wait is bounded twice: by an idle timeout (no progress for
// that long fails the operation) and by the deadline of the request in progress, so a peer
// that trickles bytes cannot hold the connection longer than one request's time. Reads also
// stop at a byte budget per request, which bounds what a request can make the parser keep.
// Failures come back as -1 (or false); the connection is then finished.
class TlsConnection {
 public:
  using Clock = std::chrono::steady_clock;

  struct Timeouts {
    std::chrono::milliseconds idleRead{5000};
    std::chrono::milliseconds idleWrite{5000};
  };

  // Takes ownership of `fd` (closed by the destructor). `stopFd` becomes readable when the
  // server stops; it cuts the waits between requests short.
  TlsConnection(int fd, const TlsContext& context, Timeouts timeouts, int stopFd);
  ~TlsConnection();
  TlsConnection(const TlsConnection&) = delete;
  TlsConnection& operator=(const TlsConnection&) = delete;

  // The TLS handshake, within `deadline`.
  bool handshake(Clock::time_point deadline);
  // Waits for the first byte of the next request until `until`; false when the peer closed
  // or stayed silent, or the server stops.
  bool waitForRequest(Clock::time_point until);
  // Starts the bounds of one request.
  void beginRequest(Clock::time_point deadline, std::size_t byteBudget);

  // At most `size` bytes: > 0 read, 0 the peer closed, -1 failure, time-out or budget spent.
  ssize_t read(char* buffer, std::size_t size);
  // All of `data`, or -1.
  ssize_t write(const char* data, std::size_t size);
  bool readable();

  // Ends TLS politely. With `drain`, the peer may still be sending a body that was refused:
  // its bytes are read and dropped for a moment first, so that the answer reaches it
  // instead of a reset.
  void finish(bool drain);

  int fd() const { return fd_; }
  void peerAddress(std::string& ip, int& port) const;
  void localAddress(std::string& ip, int& port) const;

 private:
  // Waits for `events` on the socket until the earlier of `idle` from now and the request's
  // deadline. `stopToo` also returns (false) once the server stops.
  bool waitFor(short events, std::chrono::milliseconds idle, bool stopToo = false);
  // Turns an SSL call's result into: done, wait for read/write, or failed.
  enum class Step { Done, WantRead, WantWrite, Failed };
  Step stepOf(int result);

  int fd_;
  int stopFd_;
  Timeouts timeouts_;
  SSL* ssl_ = nullptr;
  Clock::time_point deadline_ = Clock::time_point::max();
  std::size_t budget_ = static_cast<std::size_t>(-1);
  bool failed_ = false;
};

}  // namespace corvane::service
