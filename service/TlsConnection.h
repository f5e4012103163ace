#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Result.h"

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

// One accepted connection spoken over TLS on a non-blocking socket. Nothing here waits:
// each step does what it can at once and says what it needs to go on (the socket readable
// or writable), so one event loop can hold many connections. Owned by the server's loop
// thread.
class TlsConnection {
 public:
  enum class Step {
    Done,       // the step completed (a read returned bytes)
    WantRead,   // call again once the socket is readable
    WantWrite,  // call again once the socket is writable
    Closed,     // the peer ended the connection
    Failed,
  };

  // Takes ownership of `fd` (closed by the destructor).
  TlsConnection(int fd, const TlsContext& context);
  ~TlsConnection();
  TlsConnection(const TlsConnection&) = delete;
  TlsConnection& operator=(const TlsConnection&) = delete;

  Step handshake();
  // Whether the peer's first handshake message (its hello) has come whole.
  bool heardHello() const;
  // Appends at most `limit` bytes to `into`.
  Step read(std::string& into, std::size_t limit);
  // Writes from `data` onwards, adding what went to `written`; Done once all of it went. A
  // step that wants to be called again must be given the same `data`.
  Step write(std::string_view data, std::size_t& written);

  // Sends close_notify once and ends our direction; what the peer still sends can be read
  // with discard().
  void finish();
  // Reads and drops raw bytes after finish(): Done while some came, WantRead when none is
  // waiting, Closed at the end.
  Step discard(std::size_t& dropped);

  int fd() const { return fd_; }

 private:
  Step stepOf(int result);

  int fd_;
  SSL* ssl_ = nullptr;
};

}  // namespace corvane::service
