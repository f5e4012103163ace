#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Corvane/foundation/DatabaseUtility.h"
#include "Corvane/main/LiveActivityControl.h"
#include "Corvane/main/MainOutlets.h"
#include "Corvane/main/MainScreenLayout.h"
#include "Corvane/main/MainScreenLocation.h"
#include "Corvane/main/SavedPlaces.h"
#include "Corvane/main/WatchSync.h"
#include "Corvane/main/WeatherDisplay.h"
#include "Corvane/main/WeatherRefresh.h"
#include "Corvane/main/WeatherServiceClient.h"
#include "Corvane/shell/BaseUIViewController.h"
#include "platform/json/Value.h"
#include "platform/location/LocationManager.h"
#include "platform/net/HttpClient.h"
#include "platform/system/WatchSession.h"

namespace corvane::app {

// The home screen and the hub of the app: the current weather, the air quality, the UV
// index, the 24-hour and ten-day forecasts, and the buttons to every other screen. It runs
// the life cycle and the actions, opens the other screens, and forwards the rest to its
// collaborators:
//   WeatherRefresh       the token, weather and air-quality requests, reading the answers
//                        (shown by WeatherDisplay), the snapshot, the saved-cities row
//   MainScreenLocation   the point shown: device (location manager, IP lookup, reverse
//                        geocoding for the title) or the current saved city
//   LiveActivityControl  the live activity that mirrors the weather
//   WatchSync            the saved places sent to the watch
//   MainScreenLayout     pagers, captions, fonts by device class, colour scales
//   SavedPlaces          the database helper they share and the saved-places list
//
// Built by the main scene (MainScene), which connects the 158 weak outlets of MainOutlets.
// The screen owns its collaborators. They hold the outlets weakly and their pending work
// holds them weakly, so nothing runs for a screen that is gone. The screens it opens take
// their data through the receivers in Corvane/screens. Main thread.
class MainUIViewController : public BaseUIViewController, public MainOutlets {
 public:
  static constexpr std::string_view kStoryboardIdentifier = "MainUIViewController";

  struct Dependencies {
    std::shared_ptr<net::HttpClient> http;
    std::shared_ptr<location::LocationManager> locationManager;
    // Draws of 1 to 5 for the second air-quality source; empty: a uniform generator.
    std::function<int()> airQualityDraw;
    // Turns a service answer into its clear text; empty: at once, on the main thread.
    WeatherRefresh::Decrypt decrypt;
  };
  static std::shared_ptr<MainUIViewController> make(Dependencies dependencies);
  ~MainUIViewController() override;

  // ---- State ------------------------------------------------------------------------------
  // The device class and sizes, read when the screen is made; the two view sizes are set by
  // initLayout. The rest is kept by the collaborators.
  bool isPad = false;
  double screenWidth = 0;
  double screenHeight = 0;
  double viewWidth = 0;
  double viewHeight = 0;

  location::LocationCoordinate2D& currentLocation() { return location_->currentLocation; }
  std::int64_t weatherId() const { return location_->weatherId(); }
  bool showsDeviceLocation() const { return location_->showsDeviceLocation(); }
  const std::shared_ptr<location::LocationManager>& locationManager() const {
    return location_->locationManager();
  }
  const std::optional<std::vector<shared::DayForecast>>& forecasts10days() const {
    return refresh_->forecasts10days();
  }
  const std::optional<json::Value>& forecastsAllData() const {
    return refresh_->forecastsAllData();
  }
  const std::string& accessToken() const { return service_->accessToken(); }
  const std::shared_ptr<system::WatchSession>& wcsession() const { return watch_->wcsession(); }
  const std::string& currentCity() const { return liveActivity_->currentCity(); }
  DatabaseUtility& db() { return places_->db(); }

  // ---- Life cycle -------------------------------------------------------------------------
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewWillTransitionToSize(ui::Size size) override;

  // ---- Actions ----------------------------------------------------------------------------
  void actionSetting() { openAbout(); }
  void actionSunrise() { openSunrise(); }
  void actionChart() { openChart(); }
  void actionBluetooth() { openBluetooth(); }
  void actionNoise() { openNoise(); }
  void actionLocationSetting();
  void actionRefresh() { refreshWeather(); }
  void actionInfo() { refreshAirQuality(); }
  void actionTempUnit() { toggleTemperatureUnit(); }
  void actionVoice() { playMediumImpact(); }
  void locationTitleTapped();

  // ---- Navigation (presentScreen and presentScene come from BaseUIViewController) --------
  void openAbout() { presentScreen("AboutUIViewController"); }
  void openSunrise();
  void openChart();
  void openBluetooth() { presentScreen("BluetoothMainUIViewController"); }
  void openNoise() { presentScreen("NoiseUIViewController"); }
  // The callers play the haptic; this opener has none of its own.
  void openCityList() { presentScene("CityListUIViewController"); }

  // ---- Refresh ----------------------------------------------------------------------------
  using RequestContext = WeatherRefresh::RequestContext;
  void refreshWeather();
  void refreshAirQuality();
  void toggleTemperatureUnit();
  void showCachedWeather() { display_->showCachedWeather(); }
  void InitWeatherData() {
    requestWeather();
    updateLocationTitle();
  }
  void requestToken() { refresh_->requestToken(); }
  void requestWeather() { refresh_->requestWeather(); }
  void requestAirQuality(double latitude, double longitude) {
    refresh_->requestAirQuality(latitude, longitude);
  }
  void requestAirQuality2(double latitude, double longitude) {
    refresh_->requestAirQuality2(latitude, longitude);
  }
  // What the newest weather and air-quality requests remember: answers for other requests
  // are dropped.
  const RequestContext& newestWeatherRequest() const { return refresh_->newestWeatherRequest(); }
  const RequestContext& newestAirQualityRequest() const {
    return refresh_->newestAirQualityRequest();
  }
  void InitWeatherState(const foundation::Result<std::string>& answer,
                        const RequestContext& request) {
    refresh_->InitWeatherState(answer, request);
  }
  void InitAirQuality(const foundation::Result<std::string>& answer,
                      const RequestContext& request) {
    refresh_->InitAirQuality(answer, request);
  }
  void InitAirQuality2(const foundation::Result<std::string>& answer,
                       const RequestContext& request) {
    refresh_->InitAirQuality2(answer, request);
  }

  // ---- Location ---------------------------------------------------------------------------
  void setupLocation() { location_->setupLocation(); }
  void setupLocationManager() { location_->setupLocationManager(); }
  void updateLocationTitle() { location_->updateLocationTitle(); }
  void requestIPLocation(bool refreshWeatherAfter) {
    location_->requestIPLocation(refreshWeatherAfter);
  }
  void handleIPLocation(const foundation::Result<json::Value>& answer, bool refreshWeatherAfter,
                        std::int64_t requestedForWeatherId) {
    location_->handleIPLocation(answer, refreshWeatherAfter, requestedForWeatherId);
  }
  // The location manager's callbacks (MainScreenLocation is the manager's delegate).
  void locationManagerDidChangeAuthorization(location::LocationManager& manager) {
    location_->locationManagerDidChangeAuthorization(manager);
  }
  void didUpdateLocations(location::LocationManager& manager,
                          const std::vector<location::Location>& locations) {
    location_->didUpdateLocations(manager, locations);
  }

  // ---- Live activity ----------------------------------------------------------------------
  using ContentState = LiveActivityControl::ContentState;
  void startLiveActivity(const ContentState& state) { liveActivity_->startLiveActivity(state); }
  void requestLiveActivity(const ContentState& state) { liveActivity_->requestLiveActivity(state); }
  void updateLiveActivities(const ContentState& state) {
    liveActivity_->updateLiveActivities(state);
  }
  void endLiveActivities() { liveActivity_->endLiveActivities(); }

  // ---- Watch (WatchSync is the session's delegate) ----------------------------------------
  void setupWatchSession() { watch_->setupWatchSession(); }
  void updateWatchData() { watch_->updateWatchData(); }

  // ---- Layout -----------------------------------------------------------------------------
  void setupScrollViews() { layout_->setupScrollViews(); }
  void setupAppearance() { layout_->setupAppearance(); }
  void updatePageControl(ui::ScrollView& scrollView) { layout_->updatePageControl(scrollView); }
  void scrollToPage(ui::PageControl& pageControl) { layout_->scrollToPage(pageControl); }
  void initLayout();
  bool isPortrait() const;

  // ---- Saved places -----------------------------------------------------------------------
  // Writes every saved city to the app group, then runs `written` (see
  // SavedPlaces::writeToAppGroup); a failed read writes nothing.
  void writeSavedPlaces(std::function<void()> written = {}) {
    places_->writeToAppGroup(std::move(written));
  }
  // The saved places written, then the widgets reloaded: they read the list as they reload.
  void writeSavedPlacesAndReloadWidgets();

 protected:
  MainUIViewController();

 private:
  void assemble(Dependencies dependencies);
  void reloadWidgets();
  std::weak_ptr<MainUIViewController> weakSelf();

  std::shared_ptr<WeatherServiceClient> service_;
  std::shared_ptr<SavedPlaces> places_;
  std::shared_ptr<WatchSync> watch_;
  std::shared_ptr<LiveActivityControl> liveActivity_;
  std::shared_ptr<WeatherDisplay> display_;
  std::shared_ptr<MainScreenLocation> location_;
  std::shared_ptr<WeatherRefresh> refresh_;
  std::shared_ptr<MainScreenLayout> layout_;
};

}  // namespace corvane::app
