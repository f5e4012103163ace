#pragma once

#include <functional>

#include "platform/base/Result.h"
#include "platform/net/HttpRequest.h"

namespace corvane::net {

// Moves one request to a server and brings back its response. The interface under HttpClient,
// so that tests can replace the network with FakeHttpTransport.
//
// start() hands over a request that HttpClient has already checked; the transport calls
// `done` exactly once, from any thread, possibly before start() returns. It reports a
// response for every status (HttpClient decides what a status means) and a failure only when
// no response came: ErrorKind::Timeout, Refused, Tls, Network, InvalidInput, Cancelled.
// Failure messages never contain the URL. A transport destroyed with transfers in flight
// completes them with ErrorKind::Cancelled.
class HttpTransport {
 public:
  using Completion = std::function<void(foundation::Result<HttpResponse>)>;

  virtual ~HttpTransport() = default;
  virtual void start(HttpRequest request, Completion done) = 0;
};

}  // namespace corvane::net
