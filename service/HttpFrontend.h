#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/Result.h"
#include "service/SocketServer.h"
#include "service/TlsConnection.h"
#include "service/WeatherService.h"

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
  // Connections served at once; further ones wait for a free worker, up to maxWaiting.
  std::size_t workers = 32;
  std::size_t maxWaiting = 512;
};

// HTTPS in front of a WeatherService: routes the five endpoint paths to it, answers
// everything else with a short plain error, and logs one console line per request: method,
// path without the query, status and duration. The log never holds the query (which carries
// the secret), a header (which carries the token) or a body.
//
// Each connection is served by one of a fixed set of workers within the bounds of
// ServerLimits, so slow or hostile clients hold a worker for one request's time at most. A
// request that announces no body (neither Content-Length nor Transfer-Encoding) has none
// and is answered at once; the service reads no body, so one is only checked against the
// limit and dropped.
class HttpFrontend {
 public:
  HttpFrontend(WeatherService& service, const std::filesystem::path& certificateFile,
               const std::filesystem::path& keyFile, ServerLimits limits = {});
  ~HttpFrontend();
  HttpFrontend(const HttpFrontend&) = delete;
  HttpFrontend& operator=(const HttpFrontend&) = delete;

  // Binds to the address; port 0 picks a free port. Returns the bound port.
  foundation::Result<int> bind(const std::string& host, int port);
  // Serves until stop(); call after bind().
  void run();
  // Thread-safe and async-signal-safe; run() returns once the requests in progress are
  // answered.
  void stop();

  // Serves the requests in `bytes` as one connection would, without sockets or TLS, and
  // returns every byte written back: the request handling alone, for fuzzing. Any thread.
  std::string serveBytes(std::string_view bytes);

 private:
  class Router;
  void serveConnection(int fd, int stopFd);

  ServerLimits limits_;
  std::unique_ptr<Router> router_;
  std::unique_ptr<TlsContext> tls_;
  foundation::Error tlsError_;
  std::unique_ptr<SocketServer> sockets_;
};

}  // namespace corvane::service
