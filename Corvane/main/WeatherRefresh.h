#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Corvane/main/LiveActivityControl.h"
#include "Corvane/main/MainScreenLocation.h"
#include "Corvane/main/SavedPlaces.h"
#include "Corvane/main/WatchSync.h"
#include "Corvane/main/WeatherDisplay.h"
#include "Corvane/main/WeatherServiceClient.h"
#include "platform/base/Result.h"
#include "platform/json/Value.h"

namespace corvane::app {

// The main screen's weather refresh and what it stores. Asks the service (through
// WeatherServiceClient) for the weather and the air quality of the point shown, turns each
// answer into its clear text, reads it, has WeatherDisplay show it, and for a weather answer
// keeps the document for the chart and sunrise screens, saves the app-group snapshot, writes
// the shown place's saved-cities row, shows the time of the refresh, then has the watch and
// the live activity told.
//
// Each request remembers the saved row it was asked for and its point; an answer that
// arrives after another place has been made current is dropped, and only the request's own
// point is stored. Answers are handled in the order their clear texts arrive. An answer that
// holds no weather document (see shared::ServiceAnswer) is a failed refresh: one line,
// nothing shown or stored.
//
// Owned by the main screen through a shared_ptr; pending answers hold it weakly. Main thread.
class WeatherRefresh : public std::enable_shared_from_this<WeatherRefresh> {
 public:
  // What a request remembers for its answer.
  struct RequestContext {
    std::int64_t weatherId = 0;
    double latitude = 0;
    double longitude = 0;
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

  // The last weather document and its daily forecast array; nothing before the first answer.
  const std::optional<json::Value>& forecastsAllData() const { return forecastsAllData_; }
  const std::optional<json::Value>& forecasts10days() const { return forecasts10days_; }

  void requestToken();
  // Weather, then air quality, for the location's current point; nothing for an unusable
  // point (either coordinate zero or not a number).
  void requestWeather();
  void requestAirQuality(double latitude, double longitude);
  void requestAirQuality2(double latitude, double longitude);

  void InitWeatherState(const foundation::Result<std::string>& answer,
                        const RequestContext& request);
  void InitAirQuality(const foundation::Result<std::string>& answer, const RequestContext& request);
  void InitAirQuality2(const foundation::Result<std::string>& answer,
                       const RequestContext& request);

 private:
  explicit WeatherRefresh(Dependencies dependencies);
  RequestContext contextFor(double latitude, double longitude) const;
  bool isCurrentRequest(const RequestContext& request) const;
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
  std::optional<json::Value> forecastsAllData_;
  std::optional<json::Value> forecasts10days_;
};

}  // namespace corvane::app
