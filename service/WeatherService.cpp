/*
 * Answers the service's endpoints without any transport: handle() picks the attribution page or
 * one of five endpoints under the base path, and answer() applies its checks in a fixed order that
 * sets the status a client sees: method (405), client id and secret (403), bearer token (401),
 * coordinates (400), then the air-quality outage (503). The token store `tokens_` is shared
 * between the token endpoint, which issues tokens, and the bearer check, which validates them.
 * Weather documents come through the `documents_` cache, and air-quality documents are built on
 * each request. Every document passes through the cipher, while errors stay plain text.
 */
#include "service/WeatherService.h"

#include <openssl/crypto.h>

#include <chrono>
#include <cmath>
#include <exception>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/base/NumberFormat.h"
#include "service/AirQualityDocument.h"
#include "service/AttributionPage.h"
#include "service/SyntheticWeather.h"
#include "service/WeatherDocument.h"

namespace corvane::service {

namespace {

using nlohmann::json;

constexpr std::string_view kToken = "gettoken.aspx";
constexpr std::string_view kWeather = "getweather.aspx";
constexpr std::string_view kAirQuality = "getairquality.aspx";
constexpr std::string_view kAirQuality2 = "getairquality2.aspx";
constexpr std::string_view kIpAddress = "getipaddress.aspx";

// Keeps the ServiceResponse default content type, text/plain.
ServiceResponse plain(int status, std::string body) {
  ServiceResponse r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

// The status stays at its default of 200; only the token and IP answers use this, and they are
// never encrypted.
ServiceResponse jsonAnswer(const json& value) {
  ServiceResponse r;
  r.contentType = "application/json; charset=utf-8";
  r.body = value.dump();
  return r;
}

// The one value of a query parameter; nothing when it is missing or repeated.
std::optional<std::string> single(const std::multimap<std::string, std::string>& query,
                                  const std::string& name) {
  // A repeated parameter counts as absent, so "id=a&id=b" yields nothing and the credential check
  // fails with 403.
  if (query.count(name) != 1) return std::nullopt;
  return query.find(name)->second;
}

bool equalInConstantTime(std::string_view a, std::string_view b) {
  // CRYPTO_memcmp reads every byte whatever the contents, so only a length mismatch returns early.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

// tokens_ reads config_.tokenLifetimeSeconds; this works because config_ is declared before
// tokens_ and so is already initialised from the moved config.
WeatherService::WeatherService(ServiceConfig config, ResponseCipher cipher,
                               const foundation::Clock& clock, ZoneOffsetFunction zoneOffset)
    : config_(std::move(config)),
      cipher_(std::move(cipher)),
      clock_(clock),
      zoneOffset_(std::move(zoneOffset)),
      tokens_(clock, config_.tokenLifetimeSeconds) {}

const std::vector<std::string>& WeatherService::endpointPaths() {
  // Built on the first call only; the five endpoints come first, in the same order handle() checks
  // them, and the attribution page is last.
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> p;
    for (std::string_view name : {kToken, kWeather, kAirQuality, kAirQuality2, kIpAddress})
      p.push_back(std::string(kBasePath) + std::string(name));
    p.emplace_back(kAttributionPath);
    return p;
  }();
  return paths;
}

bool WeatherService::encrypts(std::string_view path) {
  // substr clamps to the path's length, so a path shorter than the base compares unequal instead
  // of throwing.
  if (path.substr(0, kBasePath.size()) != kBasePath) return false;
  path.remove_prefix(kBasePath.size());
  // The token and IP-address answers are not encrypted.
  return path == kWeather || path == kAirQuality || path == kAirQuality2;
}

std::optional<double> WeatherService::parseCoordinate(std::string_view text, double limit) {
  // Text longer than 32 characters is refused before it is parsed.
  if (text.size() > 32) return std::nullopt;
  auto value = foundation::parseFixedDecimal(text);
  // The limit is inclusive: "90" is accepted as a latitude, "90.5" is not.
  if (!value || std::fabs(*value) > limit) return std::nullopt;
  return value;
}

ServiceResponse WeatherService::handle(const ServiceRequest& request) {
  try {
    // The attribution page lies outside the base path and is checked before any prefix test.
    if (request.path == kAttributionPath) return attribution(request);
    // rfind at position 0 is a prefix test.
    if (request.path.rfind(kBasePath, 0) != 0) return plain(404, "not found\n");
    std::string_view endpoint = std::string_view(request.path).substr(kBasePath.size());
    bool known = false;
    for (std::string_view name : {kToken, kWeather, kAirQuality, kAirQuality2, kIpAddress})
      known = known || endpoint == name;
    if (!known) return plain(404, "not found\n");
    return answer(request, endpoint);
  } catch (const std::exception&) {
    return plain(500, "internal error\n");
  }
}

ServiceResponse WeatherService::attribution(const ServiceRequest& request) {
  if (request.method != "GET" && request.method != "HEAD") {
    ServiceResponse r = plain(405, "method not allowed\n");
    r.headers.emplace("Allow", "GET");
    return r;
  }
  ServiceResponse r;
  r.contentType = "text/html; charset=utf-8";
  r.body = std::string(attributionPage());
  return r;
}

bool WeatherService::hasClientCredentials(const ServiceRequest& request) const {
  auto id = single(request.query, "id");
  auto secret = single(request.query, "secret");
  // Both values must appear exactly once; the id uses ordinary comparison and only the secret the
  // constant-time one.
  return id && secret && *id == config_.clientId && equalInConstantTime(*secret, config_.apiSecret);
}

bool WeatherService::hasValidBearer(const ServiceRequest& request) const {
  // Exactly one Authorization header; the scheme must be "Bearer" with that case and a single
  // space.
  if (request.authorization.size() != 1) return false;
  constexpr std::string_view kScheme = "Bearer ";
  const std::string& value = request.authorization.front();
  if (value.rfind(kScheme, 0) != 0) return false;
  return tokens_.isValid(std::string_view(value).substr(kScheme.size()));
}

ServiceResponse WeatherService::answer(const ServiceRequest& request, std::string_view endpoint) {
  // The method is checked before the credentials, so a wrong method gives 405 even without an id
  // or secret.
  const std::string expectedMethod = endpoint == kToken ? "POST" : "GET";
  if (request.method != expectedMethod) {
    ServiceResponse r = plain(405, "method not allowed\n");
    r.headers.emplace("Allow", expectedMethod);
    return r;
  }
  if (!hasClientCredentials(request)) return plain(403, "forbidden\n");

  // Token and IP answers need the client credentials but no bearer token.
  if (endpoint == kToken) return jsonAnswer(json{{"access_token", tokens_.issue()}});
  if (endpoint == kIpAddress)
    return jsonAnswer(json{{"lat", config_.ipLatitude}, {"lon", config_.ipLongitude}});

  if (!hasValidBearer(request)) {
    ServiceResponse r = plain(401, "unauthorized\n");
    r.headers.emplace("WWW-Authenticate", "Bearer");
    return r;
  }
  auto latText = single(request.query, "latitude");
  auto lonText = single(request.query, "longitude");
  // A missing or repeated parameter becomes nullopt here and gives 400.
  auto latitude = latText ? parseCoordinate(*latText, 90.0) : std::nullopt;
  auto longitude = lonText ? parseCoordinate(*lonText, 180.0) : std::nullopt;
  if (!latitude || !longitude) return plain(400, "bad coordinates\n");

  // Checked after the coordinates, so bad coordinates still give 400; only the first source is
  // affected.
  if (endpoint == kAirQuality && config_.airQualityFails)
    return plain(503, "air quality unavailable\n");

  Place place = Place::fromDegrees(*latitude, *longitude);
  // A pinned time overrides the clock, so every document describes the same instant.
  double now = config_.pinnedNowSeconds.value_or(clock_.now());
  std::string document;
  if (endpoint == kWeather) {
    document = documents_.text(place, now, config_.documents, zoneOffset_);
  } else if (endpoint == kAirQuality) {
    document = AirQualityDocument::first(place, now, config_.documents, zoneOffset_).dump();
  } else {
    document = AirQualityDocument::second(place, now, config_.documents, zoneOffset_).dump();
  }
  // The sleep blocks the worker thread that built the document.
  if (config_.answerDelaySeconds > 0)
    std::this_thread::sleep_for(std::chrono::duration<double>(config_.answerDelaySeconds));
  return encrypted(document);
}

ServiceResponse WeatherService::encrypted(const std::string& documentText) const {
  // A failed encryption gives a plain 500 instead of an unencrypted document.
  auto body = cipher_.encrypt(documentText);
  if (!body) return plain(500, "internal error\n");
  ServiceResponse r;
  r.body = std::move(body.value());
  // The content type stays text/plain; the flag tells the transport the body is ciphertext.
  r.ciphertext = true;
  return r;
}

}  // namespace corvane::service
