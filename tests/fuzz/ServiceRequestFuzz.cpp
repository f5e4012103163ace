// Bytes a client sends over one connection to the service, after TLS: parsing, framing,
// bodies, routing and the endpoints. "@SECRET@" and "@TOKEN@" in an input stand for this
// process's API secret and a valid token, so that inputs reach past the checks.
#include <cstdlib>
#include <memory>

#include "platform/foundation/Clock.h"
#include "platform/json/Value.h"
#include "service/HttpFrontend.h"
#include "service/ServiceCredentials.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

using namespace corvane::service;

struct Service {
  corvane::foundation::VirtualClock clock{1'700'000'000.0};
  std::string secret;
  std::string token;
  std::unique_ptr<WeatherService> service;
  std::unique_ptr<HttpFrontend> frontend;
};

Service& theService() {
  static Service* made = [] {
    auto* s = new Service;
    auto credentials = ServiceCredentials::prepare(corvane::fuzz::scratchFolder() / "service");
    if (!credentials) std::abort();
    s->secret = credentials->apiSecret;
    ServiceConfig config;
    config.apiSecret = s->secret;
    s->service = std::make_unique<WeatherService>(
        config, ResponseCipher::fromKey(credentials->clientKey.get()).value(), s->clock);
    // No certificate: the front never listens here, it only handles bytes.
    s->frontend = std::make_unique<HttpFrontend>(*s->service, "", "");
    ServiceRequest tokenRequest;
    tokenRequest.method = "POST";
    tokenRequest.path = "/app/corvane/v2/gettoken.aspx";
    tokenRequest.query = {{"id", config.clientId}, {"secret", s->secret}};
    const ServiceResponse answer = s->service->handle(tokenRequest);
    s->token = corvane::json::parse(answer.body)["access_token"].asText();
    if (s->token.empty()) std::abort();
    return s;
  }();
  return *made;
}

void replaceAll(std::string& text, std::string_view from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvane::fuzz::silenceConsole();
  theService();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Service& s = theService();
  std::string bytes(corvane::fuzz::text(data, size));
  replaceAll(bytes, "@SECRET@", s.secret);
  replaceAll(bytes, "@TOKEN@", s.token);
  (void)s.frontend->serveBytes(bytes);
  return 0;
}
