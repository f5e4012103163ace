#include "Corvane/main/WeatherServiceClient.h"

#include <cmath>

#include "Corvane/foundation/GlobalConfig.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/UserDefaults.h"

namespace corvane::app {

using foundation::Console;
using foundation::Result;

std::string failureLine(std::string_view what, const foundation::Error& error) {
  // The client's error texts name the failure only; the URL (with the secret) never
  // reaches them, so the message is safe to print.
  std::string line(what);
  line += " failure: ";
  line += error.message;
  return line;
}

std::shared_ptr<WeatherServiceClient> WeatherServiceClient::make(
    std::shared_ptr<net::HttpClient> http) {
  return std::shared_ptr<WeatherServiceClient>(new WeatherServiceClient(std::move(http)));
}

bool WeatherServiceClient::isUsablePoint(double latitude, double longitude) {
  return !std::isnan(latitude) && !std::isnan(longitude) && latitude != 0 && longitude != 0;
}

void WeatherServiceClient::requestToken() {
  if (tokenState_ != TokenState::notStarted) return;
  tokenState_ = TokenState::running;
  ++outstanding_;
  std::weak_ptr<WeatherServiceClient> weak = weak_from_this();
  http_->postJson(GlobalConfig::tokenURL(), [weak](Result<json::Value> answer) {
    if (auto self = weak.lock()) {
      --self->outstanding_;
      self->handleTokenAnswer(answer);
    }
  });
}

void WeatherServiceClient::handleTokenAnswer(const Result<json::Value>& answer) {
  if (!answer.ok()) {
    Console::print(failureLine("requestToken", answer.error()));
  } else {
    std::string token = (*answer)["access_token"].asText();
    if (!token.empty()) {
      accessToken_ = token;
      foundation::UserDefaults::standard()->set(GlobalConfig::accessTokenKey, token);
    }
  }
  tokenState_ = TokenState::ended;
  // Requests held while the exchange ran leave now, in the order they were asked for. A
  // request asked for from inside one of their answers is sent at once (the state has ended).
  std::vector<Held> held = std::move(held_);
  held_.clear();
  for (auto& request : held) sendWithToken(std::move(request));
}

void WeatherServiceClient::askWithToken(std::string url, double timeoutSeconds, TextAnswer answer) {
  ++outstanding_;
  Held request{std::move(url), timeoutSeconds, std::move(answer)};
  if (tokenState_ != TokenState::ended) {
    held_.push_back(std::move(request));
    return;
  }
  sendWithToken(std::move(request));
}

void WeatherServiceClient::sendWithToken(Held request) {
  auto prepared = net::HttpRequest::get(std::move(request.url))
                      .withHeader("Authorization", bearer(accessToken_))
                      .withTimeout(request.timeoutSeconds);
  std::weak_ptr<WeatherServiceClient> weak = weak_from_this();
  http_->requestText(std::move(prepared),
                     [weak, answer = std::move(request.answer)](Result<std::string> result) {
                       auto self = weak.lock();
                       if (!self) return;
                       --self->outstanding_;
                       answer(std::move(result));
                     });
}

void WeatherServiceClient::requestWeather(double latitude, double longitude, TextAnswer answer) {
  askWithToken(GlobalConfig::weatherURL(latitude, longitude), kWeatherTimeoutSeconds,
               std::move(answer));
}

void WeatherServiceClient::requestAirQuality(double latitude, double longitude, TextAnswer answer) {
  askWithToken(GlobalConfig::airQualityURL(latitude, longitude), kAirQualityTimeoutSeconds,
               std::move(answer));
}

void WeatherServiceClient::requestAirQuality2(double latitude, double longitude,
                                              TextAnswer answer) {
  askWithToken(GlobalConfig::airQualityFallbackURL(latitude, longitude),
               kSecondAirQualityTimeoutSeconds, std::move(answer));
}

void WeatherServiceClient::requestIPLocation(JsonAnswer answer) {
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
