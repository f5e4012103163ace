#pragma once

#include <memory>

#include "platform/net/HttpTransport.h"

namespace corvane::net {

// The real transport: libcurl on one worker thread that drives every transfer of this
// transport through one multi handle. HTTP and HTTPS only, TLS peer and host verification
// always on (with the request's CA file when it names one), redirects followed (at most 5),
// no signals. Destroying it stops the worker and completes unfinished transfers with
// ErrorKind::Cancelled. Each transfer is outside work of the main loop (foundation::OutsideWork)
// until its completion has run. Thread-safe.
class CurlHttpTransport final : public HttpTransport {
 public:
  CurlHttpTransport();
  ~CurlHttpTransport() override;
  CurlHttpTransport(const CurlHttpTransport&) = delete;
  CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;

  void start(HttpRequest request, Completion done) override;

 private:
  struct Worker;
  std::unique_ptr<Worker> worker_;
};

}  // namespace corvane::net
