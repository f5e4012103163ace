#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Corvane/main/LiveActivityControl.h"
#include "Corvane/main/MainScreenLocation.h"
#include "Corvane/main/SavedPlaces.h"
#include "Corvane/main/WatchSync.h"
#include "Corvane/main/WeatherDisplay.h"
#include "Corvane/main/WeatherServiceClient.h"
#include "CorvaneShared/WeatherRecord.h"
#include "platform/base/Result.h"
#include "platform/foundation/NewestRequests.h"
#include "platform/json/Value.h"

namespace corvane::app {

// The main screen's weather refresh and what it stores. Asks the service (through
// WeatherServiceClient) for the weather and the air quality of the point shown, turns each
// answer into its clear text, reads it, has WeatherDisplay show it, and for a weather answer
// keeps the document for the chart and sunrise screens, saves the app-group snapshot, writes
// the shown place's saved-cities row, shows the time of the refresh, then has the watch and
// the live activity told.
//
// Each request remembers the saved row it was asked for, its point and its number among the
// requests of its kind (the weather; the air quality, whose second source goes with the first
// source's request). Only the answer to the newest request of its kind is taken: one that
// arrives after a newer request was made, or after another place has been made current, is
// dropped, on screen and in what is stored, whatever order the answers come in. Only the
// request's own point is stored. An answer that holds no current weather (see
// shared::ServiceAnswer) is a failed refresh: one line, nothing shown or stored; any other
// document is read leniently (shared::WeatherRecord).
//
// Owned by the main screen through a shared_ptr; pending answers hold it weakly. Main thread.
class WeatherRefresh : public std::enable_shared_from_this<WeatherRefresh> {
 public:
  // What a request remembers for its answer.
  struct RequestContext {
    std::int64_t weatherId = 0;
    double latitude = 0;
    double longitude = 0;
    // The request's number among those of its kind; 0 before any was made.
    std::uint64_t serial = 0;
  };

  // Turns a service answer into its clear text ("" when it cannot be decrypted) and hands it
  // to `then` on the main thread. One that decrypts on a worker thread must hand the texts
  // back through the main queue in the order it was given them (one serial queue does); the
  // handlers look again, when `then` runs, whether the place they were asked for is still the
  // one shown.
  using Decrypt = shared::ServiceSession::Decrypt;
  // Decrypts at once, inside the call.
  static Decrypt decryptNow() { return shared::ServiceSession::decryptNow(); }
  // Decrypts on a worker thread (see ServiceSession::decryptOnWorker). The default.
  static Decrypt decryptOnWorker() { return shared::ServiceSession::decryptOnWorker(); }

  struct Dependencies {
    std::shared_ptr<WeatherServiceClient> service;
    std::shared_ptr<const MainScreenLocation> location;
    std::shared_ptr<WeatherDisplay> display;
    std::shared_ptr<SavedPlaces> places;
    std::shared_ptr<WatchSync> watch;
    std::shared_ptr<LiveActivityControl> liveActivity;
    // Draws of 1 to 5 for the second air-quality source; empty: a uniform generator.
    std::function<int()> airQualityDraw;
    Decrypt decrypt;  // empty: decryptOnWorker()
  };
  static std::shared_ptr<WeatherRefresh> make(Dependencies dependencies);

  // The last weather document and its days; nothing before the first answer.
  const std::optional<json::Value>& forecastsAllData() const { return forecastsAllData_; }
  const std::optional<std::vector<shared::DayForecast>>& forecasts10days() const {
    return forecasts10days_;
  }

  void requestToken();
  // Weather, then air quality, for the location's current point; nothing for an unusable
  // point (either coordinate zero or not a number).
  void requestWeather();
  void requestAirQuality(double latitude, double longitude);
  // The second source asked for by itself: a new air-quality request.
  void requestAirQuality2(double latitude, double longitude);

  // What the newest request of each kind remembers; only answers for them are taken.
  const RequestContext& newestWeatherRequest() const { return newestWeather_; }
  const RequestContext& newestAirQualityRequest() const { return newestAirQuality_; }

  void InitWeatherState(const foundation::Result<std::string>& answer,
                        const RequestContext& request);
  void InitAirQuality(const foundation::Result<std::string>& answer, const RequestContext& request);
  void InitAirQuality2(const foundation::Result<std::string>& answer,
                       const RequestContext& request);

 private:
  explicit WeatherRefresh(Dependencies dependencies);
  // A new request of a kind (numbered by `requests`), which becomes its newest: `newest`.
  RequestContext newRequest(foundation::NewestRequests<>& requests, RequestContext& newest,
                            double latitude, double longitude);
  // The second source for the point of `request`, answering for that request.
  void askSecondSource(const RequestContext& request);
  // Whether an air-quality answer for `request` is still wanted: the place is the one shown
  // and no newer air-quality request was made.
  bool isCurrentAirQuality(const RequestContext& request) const;
  // The same for a weather answer; prints a line when it is not.
  bool dropsWeather(const RequestContext& request) const;
  void decryptThen(std::string answer, const RequestContext& request,
                   void (WeatherRefresh::*next)(const std::string&, const RequestContext&));
  void weatherDecrypted(const std::string& clear, const RequestContext& request);
  void airQualityDecrypted(const std::string& clear, const RequestContext& request);
  void secondAirQualityDecrypted(const std::string& clear, const RequestContext& request);
  void writeCityRow(const WeatherPresentation& shown, const RefreshPlace& place);

  std::shared_ptr<WeatherServiceClient> service_;
  std::shared_ptr<const MainScreenLocation> location_;
  std::shared_ptr<WeatherDisplay> display_;
  std::shared_ptr<SavedPlaces> places_;
  std::shared_ptr<WatchSync> watch_;
  std::shared_ptr<LiveActivityControl> liveActivity_;
  std::function<int()> airQualityDraw_;
  Decrypt decrypt_;
  foundation::NewestRequests<> weatherRequests_;
  foundation::NewestRequests<> airQualityRequests_;
  RequestContext newestWeather_;
  RequestContext newestAirQuality_;
  std::optional<json::Value> forecastsAllData_;
  std::optional<std::vector<shared::DayForecast>> forecasts10days_;
};

}  // namespace corvane::app
