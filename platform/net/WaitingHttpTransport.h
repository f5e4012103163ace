#pragma once

#include <memory>

#include "platform/net/HttpTransport.h"

namespace corvane::net {

// A transport that finishes each transfer before start() returns, over another transport.
//
// For runs on a virtual clock (`corvane --exit-after`, the end-to-end test): there, time
// moves only when the main loop has nothing to do, so a transfer running on a worker would
// let the whole run end before its answer is back. Waiting here keeps the network inside
// the virtual timeline. The wait is bounded by the request's own timeout, which the inner
// transport enforces. The client still delivers the answer on a later main-loop turn.
// Main thread.
class WaitingHttpTransport final : public HttpTransport {
 public:
  explicit WaitingHttpTransport(std::shared_ptr<HttpTransport> inner) : inner_(std::move(inner)) {}
  void start(HttpRequest request, Completion done) override;

 private:
  std::shared_ptr<HttpTransport> inner_;
};

}  // namespace corvane::net
