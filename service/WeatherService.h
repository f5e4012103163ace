#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Clock.h"
#include "service/DocumentOptions.h"
#include "service/LocalTime.h"
#include "service/ResponseCipher.h"
#include "service/TokenStore.h"
#include "service/WeatherDocument.h"

namespace corvane::service {

// One request as the HTTP layer hands it over: the query already split and decoded.
struct ServiceRequest {
  std::string method;  // "GET", "POST", ...
  std::string path;    // without the query
  std::multimap<std::string, std::string> query;
  std::vector<std::string> authorization;  // every "Authorization" header value
};

struct ServiceResponse {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  std::multimap<std::string, std::string> headers;
  // The body is a document's ciphertext in base64, which no coding shrinks much below 3/4.
  bool ciphertext = false;
};

struct ServiceConfig {
  std::string clientId = "6499000001";
  std::string apiSecret;
  double tokenLifetimeSeconds = 3600;
  double ipLatitude = 35.689499;  // Tokyo, a city of the app's world table
  double ipLongitude = 139.691711;
  DocumentOptions documents;
  bool airQualityFails = false;            // the first air-quality source answers 503
  std::optional<double> pinnedNowSeconds;  // document time; the clock's time when absent
  // Documents are held this long before they are answered, on the worker that made them: a
  // slow service, for clients that must cope with requests still in flight.
  double answerDelaySeconds = 0;
};

// The weather service protocol, without the transport: the token exchange, the bearer
// check, the weather, both air-quality sources and the IP location, and the legal
// attribution page the app links to. Every request must carry
// the client id and the API secret (else 403); data requests need a live bearer token (else
// 401) and a latitude and longitude in range (else 400). Documents are answered encrypted
// for the client's key; errors are short plain texts and never encrypted.
// handle() is thread-safe.
class WeatherService {
 public:
  static constexpr std::string_view kBasePath = "/app/corvane/v2/";
  // The legal attribution page: plain HTML, open to anyone (no id, secret or token).
  static constexpr std::string_view kAttributionPath = "/legal-attribution.html";

  WeatherService(ServiceConfig config, ResponseCipher cipher, const foundation::Clock& clock,
                 ZoneOffsetFunction zoneOffset = approximateZoneOffset);

  ServiceResponse handle(const ServiceRequest& request);

  // Every path answered: the five endpoints, full ("/app/corvane/v2/getweather.aspx", ...),
  // and the attribution page.
  static const std::vector<std::string>& endpointPaths();

  // Whether the path's answers are documents, encrypted for the client: the only ones that
  // take real time to make.
  static bool encrypts(std::string_view path);

  // A coordinate as the query carries it: plain decimal text within ±limit; nothing else.
  static std::optional<double> parseCoordinate(std::string_view text, double limit);

 private:
  ServiceResponse answer(const ServiceRequest& request, std::string_view endpoint);
  static ServiceResponse attribution(const ServiceRequest& request);
  bool hasClientCredentials(const ServiceRequest& request) const;
  bool hasValidBearer(const ServiceRequest& request) const;
  ServiceResponse encrypted(const std::string& documentText) const;

  ServiceConfig config_;
  ResponseCipher cipher_;
  const foundation::Clock& clock_;
  ZoneOffsetFunction zoneOffset_;
  TokenStore tokens_;
  WeatherDocumentCache documents_;
};

}  // namespace corvane::service
