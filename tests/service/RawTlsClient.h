#pragma once

#include <cstddef>
#include <functional>
#include <string>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace corvane::service::testing {

// A TLS client on loopback that sends exactly the bytes a test gives it, for requests no
// well-behaved HTTP client would send: no Content-Length, endless chunked bodies, requests
// left half-written. The server's certificate is not checked. Every wait is bounded by
// `timeoutSeconds`, so a test fails instead of hanging.
class RawTlsClient {
 public:
  // `sourceAddress`: the loopback address the client connects from (127.0.0.1 by default).
  explicit RawTlsClient(int port, double timeoutSeconds = 10,
                        const char* sourceAddress = "127.0.0.1");
  ~RawTlsClient();
  RawTlsClient(const RawTlsClient&) = delete;
  RawTlsClient& operator=(const RawTlsClient&) = delete;

  // The bound of every later wait.
  void setTimeout(double seconds) { timeoutMilliseconds_ = static_cast<int>(seconds * 1000); }
  // Whether the TLS handshake completed.
  bool connected() const { return ssl_ != nullptr; }
  bool send(const std::string& bytes);

  struct Answer {
    int status = 0;  // 0: no answer (closed or timed out first)
    std::string head;
    std::string body;
  };
  // One HTTP answer (status line, headers and a Content-Length body).
  Answer readAnswer();
  // True once the server has closed the connection (read gives end of stream or an error)
  // within the timeout; false when it is still open.
  bool closedByServer();

  // Sends a body in pieces from `nextPiece` for as long as the server reads it, until it
  // answers or `limitBytes` are sent; returns the answer and, in `sentBytes`, how much went.
  Answer streamUntilAnswered(const std::function<std::string()>& nextPiece, std::size_t limitBytes,
                             std::size_t& sentBytes);

 private:
  bool waitFor(short events, int milliseconds);

  int fd_ = -1;
  int timeoutMilliseconds_;
  SSL_CTX* context_ = nullptr;
  SSL* ssl_ = nullptr;
  std::string buffered_;
};

}  // namespace corvane::service::testing
