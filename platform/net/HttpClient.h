#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/Result.h"
#include "platform/json/Value.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpTransport.h"

namespace corvane::net {

// The HTTP client of the app and the extensions.
//
// Every request completes exactly once, always later and always on the main loop
// (MainLoop::main()), also when it fails at once (a refused header field, an unusable URL).
// Nothing is cancelled: a caller whose owner may go away captures a weak_ptr. The client may
// be destroyed with requests in flight; their completions still arrive (ErrorKind::Cancelled
// when the transport stopped them).
//
// Failures (foundation::Error) name what went wrong and never contain the URL or its query,
// which carries the API secret:
//   InvalidInput  a header field name or value with CR, LF or NUL (nothing is sent), a bad URL
//   Timeout       no complete answer within the request's timeout
//   Refused       the server refused the connection
//   Network       DNS failure, a redirect to anything but https on the request's own host and
//                 port, and other transport failures
//   Tls           handshake or certificate verification failed (a certificate must name the
//                 host in a subject-alternative name)
//   HttpStatus    any status outside 200-299 (code = the status); the body is dropped
//   Parse         a body that is not UTF-8 text (text answers) or not JSON (JSON answers)
//
// Create and use on the main thread.
class HttpClient {
 public:
  using TextCompletion = std::function<void(foundation::Result<std::string>)>;
  using JsonCompletion = std::function<void(foundation::Result<json::Value>)>;

  static constexpr double kDefaultTimeoutSeconds = 60.0;

  // A client over its own CurlHttpTransport (one worker thread, stopped with the client).
  HttpClient();
  // A client over the given transport (tests pass a FakeHttpTransport).
  explicit HttpClient(std::shared_ptr<HttpTransport> transport);

  // A PEM file of trusted certificates used instead of the system's store; empty restores the
  // system's. Verification itself is never turned off.
  void setCAFile(std::string path) { caFile_ = std::move(path); }
  const std::string& caFile() const { return caFile_; }
  // The timeout of requests that set none (seconds).
  void setDefaultTimeoutSeconds(double seconds) { defaultTimeoutSeconds_ = seconds; }
  double defaultTimeoutSeconds() const { return defaultTimeoutSeconds_; }

  // Sends the request; the answer is the body as text. The body is taken as UTF-8 unless the
  // response declares ISO-8859-1, which is converted.
  void requestText(HttpRequest request, TextCompletion done);
  // Sends the request; the answer is the body parsed as JSON (a bare scalar is accepted).
  void requestJson(HttpRequest request, JsonCompletion done);
  // A POST of the URL with no parameters and no header fields, answered as JSON.
  void postJson(std::string url, JsonCompletion done) {
    requestJson(HttpRequest::post(std::move(url)), std::move(done));
  }

 private:
  using RawCompletion = std::function<void(foundation::Result<HttpResponse>)>;
  void send(HttpRequest request, RawCompletion onMain);

  std::shared_ptr<HttpTransport> transport_;
  std::string caFile_;
  double defaultTimeoutSeconds_ = kDefaultTimeoutSeconds;
};

}  // namespace corvane::net
