#include "service/HttpFrontend.h"

#include <httplib.h>

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "platform/foundation/Console.h"

namespace corvane::service {

using foundation::ErrorKind;
using foundation::makeError;
using foundation::Result;

namespace {

using SteadyClock = std::chrono::steady_clock;

// Set when a request reaches routing; the logger runs on the same thread afterwards. A
// request that httplib rejects while parsing never sets it, and is logged without a duration.
thread_local SteadyClock::time_point requestStart{};

// What the handlers decided about the connection of the request in progress; each worker
// serves one connection at a time.
struct Exchange {
  bool closeAfter = false;   // the connection cannot carry another request
  bool refusedBody = false;  // the peer may still be sending a body we did not read
};
thread_local Exchange* currentExchange = nullptr;

// Paths come from the client: keep the log line one line of printable text.
std::string printable(const std::string& text) {
  constexpr std::size_t kMaxLength = 200;
  std::string out;
  for (char c : text.substr(0, kMaxLength)) out.push_back(c >= 0x20 && c < 0x7f ? c : '?');
  if (text.size() > kMaxLength) out += "...";
  return out;
}

std::string regexForPath(const std::string& path) {
  std::string pattern;
  for (char c : path) {
    if (c == '.') pattern += '\\';
    pattern += c;
  }
  return pattern;
}

const char* defaultBody(int status) {
  switch (status) {
    case 400:
      return "bad request\n";
    case 404:
      return "not found\n";
    case 405:
      return "method not allowed\n";
    case 408:
      return "request timeout\n";
    case 413:
      return "payload too large\n";
    case 414:
      return "uri too long\n";
    case 431:
      return "request header fields too large\n";
    default:
      return "error\n";
  }
}

void refuse(httplib::Response& res, int status) {
  res.status = status;
  res.set_content(defaultBody(status), "text/plain; charset=utf-8");
  res.set_header("Connection", "close");
  if (currentExchange) {
    currentExchange->closeAfter = true;
    currentExchange->refusedBody = true;
  }
}

// The methods whose body httplib reads; any other method's body would be taken for the next
// request.
bool methodReadsBody(const std::string& method) {
  return method == "POST" || method == "PUT" || method == "PATCH" || method == "DELETE";
}

std::optional<std::uint64_t> contentLength(const httplib::Request& req) {
  const std::string text = req.get_header_value("Content-Length");
  std::uint64_t length = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return length;
}

// httplib compresses an answer with brotli whenever the client takes it, at the coder's
// highest effort: about half a megabyte a second, so a large document would outlast the
// clients' five seconds before its first byte. Answers past this size are offered gzip only,
// which costs a few milliseconds per megabyte. So are the documents of any size: their
// ciphertext in base64 leaves brotli nothing to find that gzip does not (a usual document's
// 87 KB: 65.0 KB in 184 ms against 65.7 KB in 5 ms).
constexpr std::size_t kLargestBrotliAnswerBytes = 256 * 1024;

// Tells httplib, which picks the coding from the request as it writes the answer, that the
// client takes gzip (or nothing) for this answer.
void offerOnlyGzip(const httplib::Request& req) {
  const std::string accepted = req.get_header_value("Accept-Encoding");
  if (accepted.find("br") == std::string::npos) return;
  // The request is httplib's own, not const, and lives until the answer is written; the
  // handlers only see it as const.
  auto& headers = const_cast<httplib::Request&>(req).headers;
  headers.erase("Accept-Encoding");
  if (accepted.find("gzip") != std::string::npos) headers.emplace("Accept-Encoding", "gzip");
}

// Reads from bytes held in memory and keeps what is written.
class MemoryStream : public httplib::Stream {
 public:
  explicit MemoryStream(std::string_view input) : input_(input) {}
  bool is_readable() const override { return !input_.empty(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    const size_t count = std::min(size, input_.size());
    std::memcpy(ptr, input_.data(), count);
    input_.remove_prefix(count);
    return static_cast<ssize_t>(count);
  }
  ssize_t write(const char* ptr, size_t size) override {
    output_.append(ptr, size);
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 0;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 0;
  }
  socket_t socket() const override { return INVALID_SOCKET; }

  bool exhausted() const { return input_.empty(); }
  std::size_t left() const { return input_.size(); }
  std::string& output() { return output_; }

 private:
  std::string_view input_;
  std::string output_;
};

}  // namespace

// httplib's parser, routing and answer writing, fed from our own connections.
class HttpFrontend::Router : public httplib::Server {
 public:
  Router(WeatherService& service, const ServerLimits& limits);
  // One request from `stream`, deciding into `exchange`: false when the connection must not
  // carry another one.
  bool serve(httplib::Stream& stream, bool last, Exchange& exchange) {
    exchange = {};
    currentExchange = &exchange;
    bool closedByPeer = false;
    const bool carriesOn = process_request(stream, last, closedByPeer, nullptr);
    currentExchange = nullptr;
    return carriesOn && !closedByPeer && !exchange.closeAfter;
  }

 private:
  // The request's framing, checked before any of its body is read.
  HandlerResponse checkFraming(const httplib::Request& req, httplib::Response& res);
  // Reads a body the service does not use, so that the next request starts in the right
  // place; refuses it past the limit. False when the request is answered already.
  bool consumeBody(const httplib::Request& req, httplib::Response& res,
                   const httplib::ContentReader& read);
  void dispatch(const httplib::Request& req, httplib::Response& res);

  WeatherService& service_;
  ServerLimits limits_;
};

HttpFrontend::Router::Router(WeatherService& service, const ServerLimits& limits)
    : service_(service), limits_(limits) {
  set_payload_max_length(limits_.maxPayloadBytes);
  set_keep_alive_max_count(limits_.keepAliveMaxRequests);
  set_keep_alive_timeout(limits_.keepAliveTimeoutSeconds);

  set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    requestStart = SteadyClock::now();
    return checkFraming(req, res);
  });

  auto plain = [this](const httplib::Request& req, httplib::Response& res) { dispatch(req, res); };
  auto withBody = [this](const httplib::Request& req, httplib::Response& res,
                         const httplib::ContentReader& read) {
    if (consumeBody(req, res, read)) dispatch(req, res);
  };
  for (const std::string& path : WeatherService::endpointPaths()) {
    std::string pattern = regexForPath(path);
    Get(pattern, plain);
    Options(pattern, plain);
    Post(pattern, withBody);
    Put(pattern, withBody);
    Delete(pattern, withBody);
    Patch(pattern, withBody);
  }
  // Elsewhere a body is checked and dropped the same way before the 404.
  auto notFound = [this](const httplib::Request& req, httplib::Response& res,
                         const httplib::ContentReader& read) {
    if (consumeBody(req, res, read)) res.status = 404;
  };
  Post(".*", notFound);
  Put(".*", notFound);
  Delete(".*", notFound);
  Patch(".*", notFound);

  // httplib's own refusals (unknown path, malformed request, too large) get a plain body too.
  HandlerWithResponse plainError = [](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) res.set_content(defaultBody(res.status), "text/plain; charset=utf-8");
    return HandlerResponse::Handled;
  };
  set_error_handler(std::move(plainError));
  set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
    res.status = 500;
    res.set_content("internal error\n", "text/plain; charset=utf-8");
  });

  set_logger([](const httplib::Request& req, const httplib::Response& res) {
    std::string duration = "-";
    if (requestStart != SteadyClock::time_point{}) {
      double ms =
          std::chrono::duration<double, std::milli>(SteadyClock::now() - requestStart).count();
      char text[32];
      std::snprintf(text, sizeof text, "%.1fms", ms);
      duration = text;
      requestStart = {};
    }
    foundation::Console::print(printable(req.method) + " " + printable(req.path) + " " +
                               std::to_string(res.status) + " " + duration);
  });
}

httplib::Server::HandlerResponse HttpFrontend::Router::checkFraming(const httplib::Request& req,
                                                                    httplib::Response& res) {
  // The HTTP library files the peer's and our own address and port among the headers; only
  // the fields the client sent count.
  std::size_t added = 0;
  for (const char* name : {"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"})
    added += req.has_header(name) ? 1 : 0;
  if (req.headers.size() - added > limits_.maxHeaderCount) {
    refuse(res, 431);
    return HandlerResponse::Handled;
  }
  const bool hasLength = req.has_header("Content-Length");
  const bool hasCoding = req.has_header("Transfer-Encoding");
  std::uint64_t length = 0;
  if (hasLength) {
    auto parsed = contentLength(req);
    // Both framings at once, or a length that is no number, leave the body's end unknown.
    if (!parsed || hasCoding || req.get_header_value_count("Content-Length") > 1) {
      refuse(res, 400);
      return HandlerResponse::Handled;
    }
    length = *parsed;
  }
  if (hasCoding && strcasecmp(req.get_header_value("Transfer-Encoding").c_str(), "chunked") != 0) {
    refuse(res, 400);
    return HandlerResponse::Handled;
  }
  if (length > limits_.maxPayloadBytes) {
    refuse(res, 413);
    return HandlerResponse::Handled;
  }
  if ((hasCoding || length > 0) && !methodReadsBody(req.method) && currentExchange) {
    currentExchange->closeAfter = true;
  }
  return HandlerResponse::Unhandled;
}

bool HttpFrontend::Router::consumeBody(const httplib::Request& req, httplib::Response& res,
                                       const httplib::ContentReader& read) {
  // No Content-Length and no Transfer-Encoding: no body, nothing to wait for.
  if (!req.has_header("Content-Length") && !req.has_header("Transfer-Encoding")) return true;
  std::size_t received = 0;
  bool tooLarge = false;
  // Counts what a content coding inflates to as well, so a small compressed body cannot
  // unfold into a large one.
  const bool complete = read([&](const char*, std::size_t size) {
    received += size;
    tooLarge = received > limits_.maxPayloadBytes;
    return !tooLarge;
  });
  if (complete) return true;
  refuse(res, tooLarge ? 413 : (res.status == 415 ? 415 : 400));
  return false;
}

void HttpFrontend::Router::dispatch(const httplib::Request& req, httplib::Response& res) {
  ServiceRequest request;
  request.method = req.method;
  request.path = req.path;
  request.query.insert(req.params.begin(), req.params.end());
  auto range = req.headers.equal_range("Authorization");
  for (auto it = range.first; it != range.second; ++it) request.authorization.push_back(it->second);

  ServiceResponse answer = service_.handle(request);
  if (answer.ciphertext || answer.body.size() > kLargestBrotliAnswerBytes) offerOnlyGzip(req);
  res.status = answer.status;
  for (const auto& [name, value] : answer.headers) res.set_header(name, value);
  // What set_content() does, without copying the body.
  res.body = std::move(answer.body);
  res.set_header("Content-Type", answer.contentType);
}

HttpFrontend::HttpFrontend(WeatherService& service, const std::filesystem::path& certificateFile,
                           const std::filesystem::path& keyFile, ServerLimits limits)
    : limits_(limits), router_(std::make_unique<Router>(service, limits_)) {
  auto tls = TlsContext::fromFiles(certificateFile.string(), keyFile.string());
  if (!tls) {
    tlsError_ = tls.error();
    return;
  }
  tls_ = std::make_unique<TlsContext>(std::move(tls).value());
  // Only the documents cost real time (their encryption); everything else is answered on the
  // loop thread.
  auto cheap = [](std::string_view request) {
    const std::size_t start = request.find(' ') + 1;
    const std::size_t end = request.find_first_of(" ?\r\n", start);
    return start == 0 || !WeatherService::encrypts(request.substr(start, end - start));
  };
  sockets_ = std::make_unique<SocketServer>(
      [this](std::string_view request, bool last) { return answer(request, last); }, *tls_, limits_,
      cheap);
}

HttpFrontend::~HttpFrontend() = default;

SocketServer::Answer HttpFrontend::answer(std::string_view request, bool last) {
  MemoryStream stream(request);
  Exchange exchange;
  SocketServer::Answer answer;
  answer.keepOpen = router_->serve(stream, last, exchange);
  answer.refusedBody = exchange.refusedBody;
  answer.consumed = request.size() - stream.left();
  answer.bytes = std::move(stream.output());
  return answer;
}

std::string HttpFrontend::serveBytes(std::string_view bytes) {
  MemoryStream stream(bytes);
  Exchange exchange;
  for (std::size_t served = 0; served < limits_.keepAliveMaxRequests && !stream.exhausted();
       ++served) {
    if (!router_->serve(stream, served + 1 == limits_.keepAliveMaxRequests, exchange)) break;
  }
  return std::move(stream.output());
}

Result<int> HttpFrontend::bind(const std::string& host, int port) {
  if (!tls_) return tlsError_;
  return sockets_->bind(host, port);
}

void HttpFrontend::run() {
  if (sockets_) sockets_->run();
}

void HttpFrontend::stop() {
  if (sockets_) sockets_->stop();
}

}  // namespace corvane::service
