#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace corvane::net {

enum class HttpMethod { Get, Post };

struct HttpHeaderField {
  std::string name;
  std::string value;
  bool operator==(const HttpHeaderField&) const = default;
};

// One prepared request. A POST carries no body and no parameters; everything it says is in the
// URL. A request without a timeout uses the client's default.
struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  std::vector<HttpHeaderField> headers;
  std::optional<double> timeoutSeconds;
  // Set by the client: a PEM file of trusted certificates to use instead of the system's.
  std::string caFile;

  static HttpRequest get(std::string url) {
    return HttpRequest{HttpMethod::Get, std::move(url), {}, {}, {}};
  }
  static HttpRequest post(std::string url) {
    return HttpRequest{HttpMethod::Post, std::move(url), {}, {}, {}};
  }
  HttpRequest& withHeader(std::string name, std::string value) {
    headers.push_back({std::move(name), std::move(value)});
    return *this;
  }
  HttpRequest& withTimeout(double seconds) {
    timeoutSeconds = seconds;
    return *this;
  }
  // The value of the first header field with this name (exact spelling), if any.
  std::optional<std::string> header(const std::string& name) const {
    for (const auto& field : headers) {
      if (field.name == name) return field.value;
    }
    return std::nullopt;
  }
};

// What a server answered, whatever its status.
struct HttpResponse {
  int status = 0;
  std::string body;
  std::string contentType;  // the Content-Type header as sent, or empty
};

}  // namespace corvane::net
