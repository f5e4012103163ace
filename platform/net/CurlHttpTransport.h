#pragma once

#include <cstddef>
#include <memory>

#include "platform/net/HttpTransport.h"

namespace corvane::net {

// The largest answer kept: far above the largest document any service sends, far below what
// would strain the app.
inline constexpr std::size_t kMaximumAnswerBytes = 8 * 1024 * 1024;

// The real transport: libcurl on one worker thread that drives every transfer of this
// transport through one multi handle. HTTP and HTTPS only, TLS peer and host verification
// always on (with the request's CA file when it names one); the server's certificate must name
// the host in a subject-alternative name (a common name alone is not taken). Redirects are
// followed only to https on the request's own host and port (at most 5); any other fails with
// ErrorKind::Network before the new place is asked. No signals. An answer larger than its limit
// (kMaximumAnswerBytes unless the constructor is given another), as sent or once decoded (answers
// are asked for compressed), fails with ErrorKind::Network before more of it is kept. Destroying it
// stops the worker and completes unfinished transfers with ErrorKind::Cancelled. Each transfer is
// outside work of the main loop (foundation::OutsideWork) until its completion has run.
// Thread-safe.
class CurlHttpTransport final : public HttpTransport {
 public:
  explicit CurlHttpTransport(std::size_t maximumAnswerBytes = kMaximumAnswerBytes);
  ~CurlHttpTransport() override;
  CurlHttpTransport(const CurlHttpTransport&) = delete;
  CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;

  void start(HttpRequest request, Completion done) override;

  // Ends the transfers of every transport in the process as destroying them would, and stops
  // their workers; later requests complete as cancelled. A process calls it before it exits:
  // a transport kept in a static would otherwise still be transferring while the TLS library
  // cleans up after main. Main thread.
  static void endAllTransfers();

 private:
  void stop();
  struct Worker;
  std::unique_ptr<Worker> worker_;
};

}  // namespace corvane::net
