/*
 * Builds each request of a refresh from the settings current at the time of the call, posts the
 * token exchange and sends data requests that carry the bearer header. Answers pass through
 * accepted, then decryption, then parsing, and every failure on that path goes through
 * printFailure. The token in options_ is the one state the calls share: takeToken writes it, and
 * bearer() reads it each time a request is built, so a request built before the token answer
 * arrives carries the earlier token. Decryption uses either the deliverable's own function or the
 * settings' key, at once or on a worker queue.
 */
#include "CorvaneShared/ServiceSession.h"

#include "CorvaneShared/ResponseDecryption.h"
#include "CorvaneShared/ServiceEndpoints.h"
#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SerialQueue.h"
#include "platform/foundation/UserDefaults.h"

namespace corvane::shared {

using foundation::Result;

std::string failureLine(std::string_view what, const foundation::Error& error) {
  // The client's error texts name the failure only; the URL (with the secret) never
  // reaches them, so the message is safe to print.
  std::string line(what);
  // For example, what "Weather" and a message "timed out" give "Weather failure: timed out".
  line += " failure: ";
  line += error.message;
  return line;
}

std::string decryptLine(std::string_view what, bool decrypted) {
  // For example, "Weather" and true give "Weather decrypt:true".
  return std::string(what) + " decrypt:" + (decrypted ? "true" : "false");
}

std::shared_ptr<ServiceSession> ServiceSession::make(Options options) {
  // A plain new, because make_shared cannot reach the private constructor; the session must be
  // owned by a shared_ptr for weak_from_this in requestToken to work.
  return std::shared_ptr<ServiceSession>(new ServiceSession(std::move(options)));
}

std::shared_ptr<net::HttpClient> ServiceSession::makeHttpClient(double defaultTimeoutSeconds,
                                                                std::size_t maximumAnswerBytes) {
  auto client = std::make_shared<net::HttpClient>(
      std::make_shared<net::CurlHttpTransport>(maximumAnswerBytes));
  // The CA file is taken once, when the client is made; a refused file becomes "/dev/null", so
  // every request fails verification instead of trusting the system store.
  client->setCAFile(ServiceSettings::current().caFileForRequests());
  // Zero or a negative value leaves the client's own default time-out in place.
  if (defaultTimeoutSeconds > 0) client->setDefaultTimeoutSeconds(defaultTimeoutSeconds);
  return client;
}

// ---- Token --------------------------------------------------------------------------------

void ServiceSession::postTokenRequest(std::function<void(foundation::Result<json::Value>)> answer) {
  options_.http->postJson(ServiceEndpoints::tokenURL(ServiceSettings::current()),
                          std::move(answer));
}

void ServiceSession::requestToken(std::function<void()> ended) {
  // Held weakly so that an answer arriving after the session is gone is dropped, and `ended` does
  // not run.
  std::weak_ptr<ServiceSession> weak = weak_from_this();
  postTokenRequest([weak, ended = std::move(ended)](Result<json::Value> answer) {
    auto self = weak.lock();
    if (!self) return;
    // The token is taken before `ended` runs, so `ended` already sees the new token. An empty
    // `ended` is allowed.
    self->takeToken(answer);
    if (ended) ended();
  });
}

void ServiceSession::takeToken(const Result<json::Value>& answer) {
  if (!answer.ok()) {
    printFailure(ServiceStep::token, answer.error());
    return;
  }
  std::string token = (*answer)["access_token"].asText();
  // An empty or absent token keeps the token there was and prints no line.
  if (token.empty()) return;
  options_.token = std::move(token);
  // Only a non-empty defaults key persists the token; otherwise it lives in memory only.
  if (!options_.tokenDefaultsKey.empty()) {
    foundation::UserDefaults::standard()->set(options_.tokenDefaultsKey, options_.token);
  }
}

// ---- Data requests ------------------------------------------------------------------------

net::HttpRequest ServiceSession::authorised(std::string url, double timeoutSeconds) const {
  auto request = net::HttpRequest::get(std::move(url)).withTimeout(timeoutSeconds);
  // bearer() is read here, so the header carries the token as it is when the request is built.
  request.withHeader("Authorization", bearer());
  return request;
}

std::string ServiceSession::url(ServiceStep step, double latitude, double longitude) {
  const ServiceSettings& settings = ServiceSettings::current();
  switch (step) {
    case ServiceStep::weather:
      return ServiceEndpoints::weatherURL(settings, latitude, longitude);
    case ServiceStep::airQuality:
      return ServiceEndpoints::airQualityURL(settings, latitude, longitude);
    case ServiceStep::airQualityFallback:
      return ServiceEndpoints::airQualityFallbackURL(settings, latitude, longitude);
    case ServiceStep::token:
      // The token step falls through to the token URL, and it shares the weather time-out below.
      break;
  }
  return ServiceEndpoints::tokenURL(settings);
}

double ServiceSession::timeoutFor(ServiceStep step) const {
  switch (step) {
    case ServiceStep::airQuality:
      return options_.airQualityTimeoutSeconds;
    case ServiceStep::airQualityFallback:
      return options_.airQualityFallbackTimeoutSeconds;
    case ServiceStep::weather:
    case ServiceStep::token:
      break;
  }
  return options_.weatherTimeoutSeconds;
}

void ServiceSession::request(ServiceStep step, double latitude, double longitude,
                             TextAnswer answer) {
  // The URL is rebuilt on every request from the settings current now.
  options_.http->requestText(authorised(url(step, latitude, longitude), timeoutFor(step)),
                             std::move(answer));
}

// ---- Answers ------------------------------------------------------------------------------

bool ServiceSession::accepted(ServiceStep step, const Result<std::string>& answer) const {
  if (!answer.ok()) {
    printFailure(step, answer.error());
    return false;
  }
  // The size is checked before any decryption, so an oversized answer is never decrypted.
  if (auto size = ServiceAnswer::checkSize(*answer); !size) {
    printFailure(step, size.error());
    return false;
  }
  return true;
}

void ServiceSession::printFailure(ServiceStep step, const foundation::Error& error) const {
  // Settings that cannot reach a service fail every request of every refresh; their one line
  // (ServiceSettings::current) has said why, and a line per request would bury it.
  if (options_.printFailure && ServiceSettings::currentReachesService()) {
    options_.printFailure(step, error);
  }
}

bool ServiceSession::decrypted(ServiceStep step, std::string_view clear) const {
  // The line is printed for a failed decryption too; an empty clear text counts as failure.
  if (options_.printDecrypt) options_.printDecrypt(step, !clear.empty());
  return !clear.empty();
}

std::optional<ServiceAnswer::Weather> ServiceSession::weather(std::string_view clear,
                                                              UnitSystem unit) const {
  auto read = ServiceAnswer::weather(clear, unit);
  if (!read.ok()) {
    printFailure(ServiceStep::weather, read.error());
    return std::nullopt;
  }
  return std::move(*read);
}

std::optional<AirQualityReading> ServiceSession::airQuality(ServiceStep step,
                                                            std::string_view clear) const {
  // airQualityFallback reads the second source; every other step reads the first.
  auto read = step == ServiceStep::airQualityFallback ? ServiceAnswer::secondAirQuality(clear)
                                                      : ServiceAnswer::firstAirQuality(clear);
  if (!read.ok()) {
    printFailure(step, read.error());
    return std::nullopt;
  }
  return *read;
}

std::optional<ServiceAnswer::Weather> ServiceSession::readWeather(const Result<std::string>& answer,
                                                                  UnitSystem unit) const {
  if (!accepted(ServiceStep::weather, answer)) return std::nullopt;
  // Dereferencing is sound here because accepted returned true only for an ok answer.
  const std::string clear = decryptAnswer(*answer);
  if (!decrypted(ServiceStep::weather, clear)) return std::nullopt;
  return weather(clear, unit);
}

std::optional<AirQualityReading> ServiceSession::readAirQuality(
    ServiceStep step, const Result<std::string>& answer) const {
  if (!accepted(step, answer)) return std::nullopt;
  const std::string clear = decryptAnswer(*answer);
  if (!decrypted(step, clear)) return std::nullopt;
  return airQuality(step, clear);
}

std::string ServiceSession::decryptAnswer(std::string_view answer) const {
  // A deliverable's own decrypt function takes precedence; without one, the settings' key is used.
  return options_.decrypt ? options_.decrypt(answer) : decrypt(answer);
}

std::string ServiceSession::decrypt(std::string_view answer) {
  // The key is fetched through the lambda at each call, so a change of settings applies to the
  // next answer.
  return decryptResponse(answer, [] { return ServiceSettings::current().privateKey; });
}

ServiceSession::Decrypt ServiceSession::decryptNow() {
  // `then` runs inside the call, on the caller's thread.
  return [](std::string answer, std::function<void(std::string)> then) { then(decrypt(answer)); };
}

ServiceSession::Decrypt ServiceSession::decryptOnWorker() {
  // One queue per Decrypt object, so calls through the same object decrypt one after another, in
  // call order.
  auto worker = std::make_shared<foundation::SerialQueue>();
  return [worker](std::string answer, std::function<void(std::string)> then) {
    // Shared: the queue's work must be copyable, the token is not.
    auto inFlight =
        std::make_shared<foundation::OutsideWork>(foundation::MainLoop::main().beginOutsideWork());
    // The answer and `then` move into the queued work; inFlight is shared, so the work stays
    // copyable.
    worker->post([answer = std::move(answer), then = std::move(then), inFlight]() mutable {
      std::string clear = decrypt(answer);
      // Queued before the work is let go, so a waiting loop finds the text when it wakes.
      foundation::MainLoop::main().async(
          [then = std::move(then), clear = std::move(clear)] { then(clear); });
      inFlight->end();
    });
  };
}

}  // namespace corvane::shared
