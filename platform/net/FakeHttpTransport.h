#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/Result.h"
#include "platform/net/HttpTransport.h"

namespace corvane::net {

// A scripted transport for unit tests: records every request it is given and completes them
// only when the test says so, in any order. Main thread only.
//
//   auto fake = std::make_shared<FakeHttpTransport>();
//   HttpClient client(fake);
//   client.requestText(HttpRequest::get(url).withTimeout(5), ...);
//   fake->request(0).timeoutSeconds;          // 5
//   fake->respond(0, 200, "body");            // completion queued on the main loop
//   MainLoop::main().runUntilIdle();          // completion runs
//
// Requests are numbered from 0 in the order they arrived. Completing a request twice, or one
// that does not exist, aborts (a mistake in the test). Requests still open when the fake is
// destroyed are dropped without completing.
class FakeHttpTransport final : public HttpTransport {
 public:
  void start(HttpRequest request, Completion done) override;

  // Every request received so far, completed or not.
  const std::vector<HttpRequest>& requests() const { return requests_; }
  const HttpRequest& request(std::size_t index) const;
  std::size_t requestCount() const { return requests_.size(); }
  // Numbers of the requests not completed yet, in arrival order.
  std::vector<std::size_t> openRequests() const;
  bool isOpen(std::size_t index) const;

  void respond(std::size_t index, int status, std::string body, std::string contentType = {});
  void fail(std::size_t index, foundation::Error error);
  // Responds to the oldest open request; aborts when none is open.
  void respondNext(int status, std::string body, std::string contentType = {});

 private:
  Completion take(std::size_t index);

  std::vector<HttpRequest> requests_;
  std::vector<Completion> completions_;  // empty once completed
};

}  // namespace corvane::net
