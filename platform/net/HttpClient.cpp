#include "platform/net/HttpClient.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/MainLoop.h"
#include "platform/net/CurlHttpTransport.h"
#include "platform/security/Utf8.h"

namespace corvane::net {

namespace {

using foundation::Error;
using foundation::ErrorKind;
using foundation::makeError;
using foundation::Result;

bool isTokenChar(unsigned char c) {
  // RFC 9110 token characters: what a header field name may hold.
  if (std::isalnum(c)) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// A field that could end the header line early would let a value smuggle in fields or a body.
std::optional<Error> checkHeaders(const std::vector<HttpHeaderField>& headers) {
  for (const auto& field : headers) {
    if (field.name.empty() || !std::all_of(field.name.begin(), field.name.end(), [](char c) {
          return isTokenChar(static_cast<unsigned char>(c));
        })) {
      return makeError(ErrorKind::InvalidInput, "HTTP request refused: bad header field name");
    }
    if (field.value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      return makeError(ErrorKind::InvalidInput, "HTTP request refused: header field \"" +
                                                    field.name + "\" holds CR, LF or NUL");
    }
  }
  return std::nullopt;
}

std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool declaresLatin1(std::string_view contentType) {
  std::string type = lowerCase(contentType);
  auto at = type.find("charset=");
  if (at == std::string::npos) return false;
  std::string_view charset = std::string_view(type).substr(at + 8);
  if (!charset.empty() && charset.front() == '"') charset.remove_prefix(1);
  for (std::string_view name : {"iso-8859-1", "iso8859-1", "latin1", "latin-1"}) {
    if (charset.substr(0, name.size()) == name &&
        (charset.size() == name.size() ||
         std::string_view(";\" ").find(charset[name.size()]) != std::string_view::npos)) {
      return true;
    }
  }
  return false;
}

std::string latin1ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out.push_back(c);
    } else {
      out.push_back(static_cast<char>(0xC0 | byte >> 6));
      out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return out;
}

// The body of a 2xx answer as UTF-8 text. Any other status is a failure: the body of an error
// page is of no use to the callers.
Result<std::string> textOf(Result<HttpResponse> response) {
  if (!response.ok()) return response.error();
  int status = response->status;
  if (status < 200 || status > 299) {
    return makeError(ErrorKind::HttpStatus, "HTTP status " + std::to_string(status), status);
  }
  if (declaresLatin1(response->contentType)) return latin1ToUtf8(response->body);
  if (!security::isValidUtf8(response->body)) {
    return makeError(ErrorKind::Parse, "HTTP response is not UTF-8 text");
  }
  return std::move(response->body);
}

}  // namespace

HttpClient::HttpClient() : transport_(std::make_shared<CurlHttpTransport>()) {}

HttpClient::HttpClient(std::shared_ptr<HttpTransport> transport)
    : transport_(std::move(transport)) {
  if (!transport_) transport_ = std::make_shared<CurlHttpTransport>();
}

void HttpClient::send(HttpRequest request, RawCompletion onMain) {
  // Every outcome travels through the main queue, even one known right now, so that a caller
  // never sees its completion run inside the call that started it.
  auto post = [onMain](Result<HttpResponse> result) {
    foundation::MainLoop::main().async(
        [onMain, result = std::move(result)]() mutable { onMain(std::move(result)); });
  };
  if (auto refused = checkHeaders(request.headers)) {
    post(*refused);
    return;
  }
  if (request.url.empty()) {
    post(makeError(ErrorKind::InvalidInput, "HTTP request refused: no URL"));
    return;
  }
  if (!request.timeoutSeconds) request.timeoutSeconds = defaultTimeoutSeconds_;
  request.caFile = caFile_;
  // The transport holds only the completion, never the client, so the client may go away
  // while transfers are out.
  transport_->start(std::move(request), post);
}

void HttpClient::requestText(HttpRequest request, TextCompletion done) {
  send(std::move(request), [done = std::move(done)](Result<HttpResponse> response) {
    done(textOf(std::move(response)));
  });
}

void HttpClient::requestJson(HttpRequest request, JsonCompletion done) {
  send(std::move(request), [done = std::move(done)](Result<HttpResponse> response) {
    auto text = textOf(std::move(response));
    if (!text.ok()) {
      done(text.error());
      return;
    }
    auto value = json::tryParse(*text);
    if (!value.ok()) {
      done(makeError(ErrorKind::Parse, "HTTP response is not JSON"));
      return;
    }
    done(std::move(value).value());
  });
}

}  // namespace corvane::net
