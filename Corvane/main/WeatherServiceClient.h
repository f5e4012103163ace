#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/json/Value.h"
#include "platform/net/HttpClient.h"

namespace corvane::app {

// The main screen's exchange with the weather service: one token exchange per screen, the
// weather and both air-quality requests with the bearer header, and the IP-location lookup.
//
// Requests that carry the token are held while the exchange has not ended (also before it
// started) and leave, in the order they were asked for, once the token answer has been
// handled, with whatever token there is then ("Bearer " alone after a failed exchange). The
// IP lookup carries no token and never waits. Answers come back on the main loop, exactly
// once each; nothing is cancelled. A held request whose client is gone is dropped.
//
// Owned by the main screen through a shared_ptr; pending answers hold it weakly. Main thread.
class WeatherServiceClient : public std::enable_shared_from_this<WeatherServiceClient> {
 public:
  enum class TokenState { notStarted, running, ended };
  using TextAnswer = std::function<void(foundation::Result<std::string>)>;
  using JsonAnswer = std::function<void(foundation::Result<json::Value>)>;

  static constexpr double kWeatherTimeoutSeconds = 5;
  static constexpr double kAirQualityTimeoutSeconds = 5;
  static constexpr double kSecondAirQualityTimeoutSeconds = 15;
  static constexpr double kIPLocationTimeoutSeconds = 5;

  static std::shared_ptr<WeatherServiceClient> make(std::shared_ptr<net::HttpClient> http);

  // Sends the token POST (once; later calls do nothing). A usable "access_token" (text, or a
  // number or bool as its text; not empty) becomes the token and is stored in the standard
  // defaults under "Key_AccessToken". A failure prints one line and stores nothing.
  void requestToken();
  TokenState tokenState() const { return tokenState_; }
  const std::string& accessToken() const { return accessToken_; }

  void requestWeather(double latitude, double longitude, TextAnswer answer);
  void requestAirQuality(double latitude, double longitude, TextAnswer answer);
  void requestAirQuality2(double latitude, double longitude, TextAnswer answer);
  void requestIPLocation(JsonAnswer answer);

  // Requests asked for and not answered yet, held ones included.
  std::size_t outstandingCount() const { return outstanding_; }
  std::size_t heldCount() const { return held_.size(); }

  // A point the service is asked about: both coordinates are numbers and neither is zero
  // (either sign).
  static bool isUsablePoint(double latitude, double longitude);
  // The value of the "Authorization" field for a token.
  static std::string bearer(std::string_view token) { return "Bearer " + std::string(token); }

 private:
  struct Held {
    std::string url;
    double timeoutSeconds;
    TextAnswer answer;
  };
  explicit WeatherServiceClient(std::shared_ptr<net::HttpClient> http) : http_(std::move(http)) {}
  void askWithToken(std::string url, double timeoutSeconds, TextAnswer answer);
  void sendWithToken(Held request);
  void handleTokenAnswer(const foundation::Result<json::Value>& answer);

  std::shared_ptr<net::HttpClient> http_;
  TokenState tokenState_ = TokenState::notStarted;
  std::string accessToken_;
  std::vector<Held> held_;
  std::size_t outstanding_ = 0;
};

// One console line for a failed request: what failed and why, never the URL.
std::string failureLine(std::string_view what, const foundation::Error& error);

}  // namespace corvane::app
