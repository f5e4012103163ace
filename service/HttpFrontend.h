#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/foundation/Result.h"
#include "service/WeatherService.h"

namespace httplib {
class SSLServer;
}

namespace corvane::service {

// Bounds on what one client may send and how long it may take.
struct ServerLimits {
  std::size_t maxPayloadBytes = 64 * 1024;
  std::size_t maxHeaderCount = 64;
  int readTimeoutSeconds = 5;
  int writeTimeoutSeconds = 5;
  std::size_t keepAliveMaxRequests = 100;
  int keepAliveTimeoutSeconds = 2;  // also bounds how long a stop waits for idle connections
};

// HTTPS in front of a WeatherService: routes the five endpoint paths to it on a pool of
// threads, answers everything else with a short plain error, and logs one console line per
// request: method, path without the query, status and duration. The log never holds the
// query (which carries the secret), a header (which carries the token) or a body.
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
  // Thread-safe; run() returns soon after.
  void stop();

 private:
  void installRoutes();

  WeatherService& service_;
  ServerLimits limits_;
  std::unique_ptr<httplib::SSLServer> server_;
};

}  // namespace corvane::service
