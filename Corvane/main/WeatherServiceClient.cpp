/*
 * Wraps the shared service session for the main screen. The constructor gives the session the HTTP
 * client, the three timeouts and print hooks that begin each line with the step's handler name.
 * Token-bearing requests go through askWithToken, which keeps them in held_ until the token
 * exchange has ended and then sends them through sendWithToken. The IP lookup goes straight to the
 * HTTP client. Each request raises outstanding_ once and its answer lowers it once; answers
 * capture the client weakly.
 */
#include "Corvane/main/WeatherServiceClient.h"

#include "Corvane/foundation/GlobalConfig.h"
#include "platform/foundation/Console.h"
#include "platform/location/Coordinate.h"

namespace corvane::app {

using foundation::Console;
using foundation::Result;
using shared::ServiceSession;
using shared::ServiceStep;

std::string_view WeatherServiceClient::handlerName(ServiceStep step) {
  switch (step) {
    case ServiceStep::token:
      return "requestToken";
    case ServiceStep::weather:
      return "InitWeatherState";
    case ServiceStep::airQuality:
      return "InitAirQuality";
    case ServiceStep::airQualityFallback:
      return "InitAirQuality2";
  }
  // Reached only for a step value outside the four named cases, so such a step's lines begin with
  // "request".
  return "request";
}

std::shared_ptr<WeatherServiceClient> WeatherServiceClient::make(
    std::shared_ptr<net::HttpClient> http) {
  return std::shared_ptr<WeatherServiceClient>(new WeatherServiceClient(std::move(http)));
}

WeatherServiceClient::WeatherServiceClient(std::shared_ptr<net::HttpClient> http)
    : http_(std::move(http)) {
  ServiceSession::Options options;
  options.http = http_;
  options.weatherTimeoutSeconds = kWeatherTimeoutSeconds;
  options.airQualityTimeoutSeconds = kAirQualityTimeoutSeconds;
  options.airQualityFallbackTimeoutSeconds = kSecondAirQualityTimeoutSeconds;
  options.tokenDefaultsKey = std::string(GlobalConfig::accessTokenKey);
  // Failure lines start with the step's handler name: a failed weather request prints a line built
  // from "InitWeatherState" and the error.
  options.printFailure = [](ServiceStep step, const foundation::Error& error) {
    Console::print(failureLine(handlerName(step), error));
  };
  options.printDecrypt = [](ServiceStep step, bool decrypted) {
    Console::print(decryptLine(handlerName(step), decrypted));
  };
  session_ = ServiceSession::make(std::move(options));
}

bool WeatherServiceClient::isUsablePoint(double latitude, double longitude) {
  // -0.0 compares equal to 0, so both signs of zero are refused: (51.5, 0) fails even when it
  // passes the validity check.
  return location::isValid({latitude, longitude}) && latitude != 0 && longitude != 0;
}

void WeatherServiceClient::requestToken() {
  // Only the first call sends. The state never returns to notStarted, so a failed exchange is not
  // retried here.
  if (tokenState_ != TokenState::notStarted) return;
  tokenState_ = TokenState::running;
  ++outstanding_;
  std::weak_ptr<WeatherServiceClient> weak = weak_from_this();
  session_->requestToken([weak] {
    auto self = weak.lock();
    if (!self) return;
    --self->outstanding_;
    self->tokenState_ = TokenState::ended;
    // Requests held while the exchange ran leave now, in the order they were asked for. A
    // request asked for from inside one of their answers is sent at once (the state has
    // ended).
    std::vector<Held> held = std::move(self->held_);
    // A moved-from vector is valid but unspecified, so it is cleared before any later code can
    // read or append to it.
    self->held_.clear();
    for (auto& request : held) self->sendWithToken(std::move(request));
  });
}

void WeatherServiceClient::askWithToken(Held request) {
  ++outstanding_;
  // Counted before holding, so outstandingCount includes held requests. Both notStarted and
  // running hold the request.
  if (tokenState_ != TokenState::ended) {
    held_.push_back(std::move(request));
    return;
  }
  sendWithToken(std::move(request));
}

void WeatherServiceClient::sendWithToken(Held request) {
  std::weak_ptr<WeatherServiceClient> weak = weak_from_this();
  session_->request(request.step, request.latitude, request.longitude,
                    [weak, answer = std::move(request.answer)](Result<std::string> result) {
                      auto self = weak.lock();
                      // When the client is gone, the answer is never called and the count is not
                      // touched.
                      if (!self) return;
                      --self->outstanding_;
                      answer(std::move(result));
                    });
}

void WeatherServiceClient::requestWeather(double latitude, double longitude, TextAnswer answer) {
  askWithToken({ServiceStep::weather, latitude, longitude, std::move(answer)});
}

void WeatherServiceClient::requestAirQuality(double latitude, double longitude, TextAnswer answer) {
  askWithToken({ServiceStep::airQuality, latitude, longitude, std::move(answer)});
}

void WeatherServiceClient::requestAirQuality2(double latitude, double longitude,
                                              TextAnswer answer) {
  askWithToken({ServiceStep::airQualityFallback, latitude, longitude, std::move(answer)});
}

void WeatherServiceClient::requestIPLocation(JsonAnswer answer) {
  // Needs no token, so it bypasses askWithToken and is never held, not even before requestToken.
  ++outstanding_;
  std::weak_ptr<WeatherServiceClient> weak = weak_from_this();
  http_->requestJson(
      net::HttpRequest::get(GlobalConfig::ipAddressURL()).withTimeout(kIPLocationTimeoutSeconds),
      [weak, answer = std::move(answer)](Result<json::Value> result) {
        auto self = weak.lock();
        if (!self) return;
        --self->outstanding_;
        answer(std::move(result));
      });
}

}  // namespace corvane::app
