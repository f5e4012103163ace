#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/Result.h"
#include "service/SocketServer.h"
#include "service/TlsConnection.h"
#include "service/WeatherService.h"

namespace corvane::service {

// HTTPS in front of a WeatherService: routes the five endpoint paths to it, answers
// everything else with a short plain error, and logs one console line per request: method,
// path without the query, status and duration. The log never holds the query (which carries
// the secret), a header (which carries the token) or a body.
//
// Connections are read and written by the SocketServer's event loop within the bounds of
// ServerLimits; a worker parses and answers each request once it has arrived whole. A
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
  // One whole request from the event loop, on a worker.
  SocketServer::Answer answer(std::string_view request, bool last);

  ServerLimits limits_;
  std::unique_ptr<Router> router_;
  std::unique_ptr<TlsContext> tls_;
  foundation::Error tlsError_;
  std::unique_ptr<SocketServer> sockets_;
};

}  // namespace corvane::service
