#include "service/HttpFrontend.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>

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

}  // namespace

HttpFrontend::HttpFrontend(WeatherService& service, const std::filesystem::path& certificateFile,
                           const std::filesystem::path& keyFile, ServerLimits limits)
    : service_(service),
      limits_(limits),
      server_(std::make_unique<httplib::SSLServer>(certificateFile.c_str(), keyFile.c_str())) {
  server_->set_payload_max_length(limits_.maxPayloadBytes);
  server_->set_read_timeout(limits_.readTimeoutSeconds, 0);
  server_->set_write_timeout(limits_.writeTimeoutSeconds, 0);
  server_->set_keep_alive_max_count(limits_.keepAliveMaxRequests);
  server_->set_keep_alive_timeout(limits_.keepAliveTimeoutSeconds);
  server_->set_tcp_nodelay(true);
  installRoutes();
}

HttpFrontend::~HttpFrontend() = default;

void HttpFrontend::installRoutes() {
  server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    requestStart = SteadyClock::now();
    if (req.headers.size() > limits_.maxHeaderCount) {
      res.status = 431;
      res.set_content(defaultBody(431), "text/plain; charset=utf-8");
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });

  auto dispatch = [this](const httplib::Request& req, httplib::Response& res) {
    ServiceRequest request;
    request.method = req.method;
    request.path = req.path;
    request.query.insert(req.params.begin(), req.params.end());
    auto range = req.headers.equal_range("Authorization");
    for (auto it = range.first; it != range.second; ++it)
      request.authorization.push_back(it->second);

    ServiceResponse answer = service_.handle(request);
    res.status = answer.status;
    for (const auto& [name, value] : answer.headers) res.set_header(name, value);
    res.set_content(answer.body, answer.contentType);
  };
  for (const std::string& path : WeatherService::endpointPaths()) {
    std::string pattern = regexForPath(path);
    server_->Get(pattern, dispatch);
    server_->Post(pattern, dispatch);
    server_->Put(pattern, dispatch);
    server_->Delete(pattern, dispatch);
    server_->Options(pattern, dispatch);
    server_->Patch(pattern, dispatch);
  }

  // httplib's own refusals (unknown path, malformed request, too large) get a plain body too.
  httplib::Server::HandlerWithResponse plainError = [](const httplib::Request&,
                                                       httplib::Response& res) {
    if (res.body.empty()) res.set_content(defaultBody(res.status), "text/plain; charset=utf-8");
    return httplib::Server::HandlerResponse::Handled;
  };
  server_->set_error_handler(std::move(plainError));
  server_->set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content("internal error\n", "text/plain; charset=utf-8");
      });

  server_->set_logger([](const httplib::Request& req, const httplib::Response& res) {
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

Result<int> HttpFrontend::bind(const std::string& host, int port) {
  if (!server_->is_valid())
    return makeError(ErrorKind::Tls, "cannot load the TLS certificate or key");
  if (port == 0) {
    int bound = server_->bind_to_any_port(host);
    if (bound <= 0) return makeError(ErrorKind::Io, "cannot listen on " + host);
    return bound;
  }
  if (!server_->bind_to_port(host, port))
    return makeError(ErrorKind::Io, "cannot listen on " + host + ":" + std::to_string(port));
  return port;
}

void HttpFrontend::run() {
  server_->listen_after_bind();
}

void HttpFrontend::stop() {
  server_->stop();
}

}  // namespace corvane::service
