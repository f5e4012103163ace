#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CorvaneShared/ServiceSession.h"
#include "platform/base/Result.h"
#include "platform/json/Value.h"
#include "platform/net/HttpClient.h"

namespace corvane::app {

using shared::decryptLine;
using shared::failureLine;

// The main screen's exchange with the weather service: one token exchange per screen, the
// weather and both air-quality requests with the bearer header, and the IP-location lookup.
//
// Requests that carry the token are held while the exchange has not ended (also before it
// started) and leave, in the order they were asked for, once the token answer has been
// handled, with whatever token there is then ("Bearer " alone after a failed exchange). The
// IP lookup carries no token and never waits. Answers come back on the main loop, exactly
// once each; nothing is cancelled. A held request whose client is gone is dropped.
//
// The steps themselves are the service session's; its lines are the main screen's handler
// names ("requestToken failure: ...", "InitWeatherState decrypt:true"...).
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
  const std::string& accessToken() const { return session_->token(); }

  void requestWeather(double latitude, double longitude, TextAnswer answer);
  void requestAirQuality(double latitude, double longitude, TextAnswer answer);
  void requestAirQuality2(double latitude, double longitude, TextAnswer answer);
  void requestIPLocation(JsonAnswer answer);

  // The session the requests go through, which also reads their answers.
  const shared::ServiceSession& session() const { return *session_; }

  // Requests asked for and not answered yet, held ones included.
  std::size_t outstandingCount() const { return outstanding_; }
  std::size_t heldCount() const { return held_.size(); }

  // A point the service is asked about: a place on the globe (finite, within ±90 and ±180)
  // with neither coordinate zero (either sign).
  static bool isUsablePoint(double latitude, double longitude);

  // The main screen's name of a step, which its lines begin with.
  static std::string_view handlerName(shared::ServiceStep step);

 private:
  struct Held {
    shared::ServiceStep step;
    double latitude;
    double longitude;
    TextAnswer answer;
  };
  explicit WeatherServiceClient(std::shared_ptr<net::HttpClient> http);
  void askWithToken(Held request);
  void sendWithToken(Held request);

  std::shared_ptr<net::HttpClient> http_;
  std::shared_ptr<shared::ServiceSession> session_;
  TokenState tokenState_ = TokenState::notStarted;
  std::vector<Held> held_;
  std::size_t outstanding_ = 0;
};

}  // namespace corvane::app
