#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Corvane/foundation/DatabaseUtility.h"
#include "Corvane/main/AirQualityPresentation.h"
#include "Corvane/main/WeatherPresentation.h"
#include "Corvane/main/WeatherServiceClient.h"
#include "Corvane/shell/BaseUIViewController.h"
#include "Corvane/shell/HeaderUIView.h"
#include "Corvane/shell/VerticalAlignmentLabel.h"
#include "CorvaneShared/CorvaneLiveActivityAttributes.h"
#include "platform/json/Value.h"
#include "platform/location/LocationManager.h"
#include "platform/system/WatchSession.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"

namespace corvane::app {

// What the sunrise screen takes from the main screen when it opens: the daily forecast array
// (nothing before the first weather answer).
class SunriseDataReceiver {
 public:
  virtual ~SunriseDataReceiver() = default;
  virtual void setForecasts10days(std::optional<json::Value> forecasts) = 0;
};

// What the chart screen takes: the whole weather document and the title's text.
class ChartDataReceiver {
 public:
  virtual ~ChartDataReceiver() = default;
  virtual void setChartData(std::optional<json::Value> forecastsAllData,
                            std::optional<std::string> city) = 0;
};

// True when the controller's class (without namespaces) is named `className`.
bool isInstanceOfClassNamed(const ui::ViewController& controller, std::string_view className);

// The home screen and the hub of the app: the current weather, the air quality, the UV
// index, the 24-hour and ten-day forecasts, the buttons to every other screen. It drives the
// weather refresh (token, requests, reading the answers into its outlets, the snapshot, the
// saved-cities row, the watch, the live activity, the widget reloads) and location handling.
//
// Built by the main scene (MainScene), which connects the 158 weak outlets of
// MainOutlets.inc. The screen is also its location manager's delegate, its watch session's
// delegate and its two scroll views' delegate. Pending answers and delayed work hold it
// weakly: nothing runs for a screen that is gone. Main thread only.
//
// Where a place changes under a request (another city made current while an answer is on
// its way), the answer is dropped: each request remembers the current row id it was made
// for and the point it asked about, and only those are stored.
class MainUIViewController : public BaseUIViewController,
                             public ui::ScrollViewDelegate,
                             public location::LocationManagerDelegate,
                             public system::WatchSessionDelegate {
 public:
  static constexpr std::string_view kStoryboardIdentifier = "MainUIViewController";

  struct Dependencies {
    std::shared_ptr<net::HttpClient> http;
    std::shared_ptr<location::LocationManager> locationManager;
    // Draws of 1 to 5 for the second air-quality source; empty: a uniform generator.
    std::function<int()> airQualityDraw;
  };
  static std::shared_ptr<MainUIViewController> make(Dependencies dependencies);
  ~MainUIViewController() override;

  // ---- Outlets (weak; connected by the scene) -------------------------------------------
#define CORVANE_MAIN_OUTLET(Type, name) std::weak_ptr<Type> name;
#include "Corvane/main/MainOutlets.inc"
#undef CORVANE_MAIN_OUTLET
  static constexpr int kOutletCount = 158;

  // The numbered outlets of the ten-day list (10 each) and the 24-hour strip (24 each), in
  // screen order.
  std::vector<std::weak_ptr<ui::Label>> forecastDateLabels() const;
  std::vector<std::weak_ptr<ui::Label>> forecastTempLabels() const;
  std::vector<std::weak_ptr<ui::ImageView>> forecastIcons() const;
  std::vector<std::weak_ptr<ui::Label>> hourTimeLabels() const;
  std::vector<std::weak_ptr<ui::Label>> hourTempLabels() const;
  std::vector<std::weak_ptr<ui::ImageView>> hourIcons() const;

  // ---- State ------------------------------------------------------------------------------
  std::shared_ptr<foundation::Timer> automaticScheduleTimer2;  // not used
  std::shared_ptr<location::LocationManager> locationManager;
  location::LocationCoordinate2D currentLocation;
  int locationTimer = 0;  // not used
  std::int64_t weatherId = 0;
  std::optional<json::Value> forecasts10days;
  std::optional<json::Value> forecastsAllData;
  std::shared_ptr<system::WatchSession> wcsession;
  bool isPad = false;
  double screenWidth = 0;
  double screenHeight = 0;
  double viewWidth = 0;
  double viewHeight = 0;
  std::string currentCity;

  const std::string& accessToken() const {
    return service_->accessToken();
  }
  const std::shared_ptr<WeatherServiceClient>& service() const {
    return service_;
  }
  DatabaseUtility& db();

  // ---- Life cycle -------------------------------------------------------------------------
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void viewWillTransitionToSize(ui::Size size) override;

  // ---- Actions ----------------------------------------------------------------------------
  void actionSetting();
  void actionSunrise();
  void actionChart();
  void actionBluetooth();
  void actionNoise();
  void actionLocationSetting();
  void actionRefresh();
  void actionInfo();
  void actionTempUnit();
  void actionVoice();
  void locationTitleTapped();

  // ---- Navigation -------------------------------------------------------------------------
  // Haptic, then a new controller of the scene `identifier` from this screen's own
  // storyboard, presented full screen and animated when its class is the one named like the
  // scene; `prepare` runs just before presenting. Nothing more (and nothing printed) when the
  // screen has no storyboard, the scene is missing or of another class.
  std::shared_ptr<ui::ViewController> presentScreen(
      std::string_view identifier, const std::function<void(ui::ViewController&)>& prepare = {});
  void openAbout();
  void openSunrise();
  void openChart();
  void openBluetooth();
  void openNoise();
  void openCityList();

  // ---- Refresh ----------------------------------------------------------------------------
  void refreshWeather();
  void refreshAirQuality();
  void showCachedWeather();
  void InitWeatherData();
  void requestToken();
  void requestWeather();
  void requestAirQuality(double latitude, double longitude);
  void requestAirQuality2(double latitude, double longitude);
  void requestIPLocation(bool refreshWeatherAfter);
  void toggleTemperatureUnit();

  // The answers, with what their request remembered.
  struct RequestContext {
    std::int64_t weatherId = 0;
    double latitude = 0;
    double longitude = 0;
  };
  void InitWeatherState(const foundation::Result<std::string>& answer,
                        const RequestContext& request);
  void InitAirQuality(const foundation::Result<std::string>& answer, const RequestContext& request);
  void InitAirQuality2(const foundation::Result<std::string>& answer,
                       const RequestContext& request);
  void handleIPLocation(const foundation::Result<json::Value>& answer, bool refreshWeatherAfter,
                        std::int64_t requestedForWeatherId);

  // ---- Location ---------------------------------------------------------------------------
  void setupLocation();
  void setupLocationManager();
  void updateLocationTitle();
  // True when the shown place is the device's own (no current row, or the current row is the
  // one flagged as the device's location).
  bool showsDeviceLocation() const {
    return showsDeviceLocation_;
  }
  void locationManagerDidChangeAuthorization(location::LocationManager& manager) override;
  void didUpdateLocations(location::LocationManager& manager,
                          const std::vector<location::Location>& locations) override;

  // ---- Live activity ----------------------------------------------------------------------
  using ContentState = shared::CorvaneLiveActivityAttributes::ContentState;
  void startLiveActivity(const ContentState& state);
  void requestLiveActivity(const ContentState& state);
  void updateLiveActivities(const ContentState& state);
  void endLiveActivities();
  static constexpr std::string_view kActivityAttributesType = "CorvaneLiveActivityAttributes";

  // ---- Watch ------------------------------------------------------------------------------
  void setupWatchSession();
  // Sends the saved places to a reachable, activated watch; a failed read sends nothing.
  void updateWatchData();
  // The session's callbacks arrive on its own queue: they print their line there, and the
  // reachability change hands the send to the main loop.
  void activationDidComplete(system::WatchSession& session, system::WatchActivationState state,
                             const std::optional<foundation::Error>& error) override;
  void sessionDidBecomeInactive(system::WatchSession& session) override;
  void sessionDidDeactivate(system::WatchSession& session) override;
  void sessionWatchStateDidChange(system::WatchSession& session) override;
  void sessionReachabilityDidChange(system::WatchSession& session) override;
  void didReceiveApplicationContext(system::WatchSession& session,
                                    const json::Value& context) override;
  void didReceiveMessage(system::WatchSession& session, const json::Value& message) override;
  void didReceiveMessageWithReply(system::WatchSession& session, const json::Value& message,
                                  std::function<void(json::Value)> replyHandler) override;
  void didReceiveMessageData(system::WatchSession& session, const std::string& data) override;
  void didReceiveMessageDataWithReply(system::WatchSession& session, const std::string& data,
                                      std::function<void(std::string)> replyHandler) override;
  void didFinishUserInfoTransfer(system::WatchSession& session, const json::Value& userInfo,
                                 const std::optional<foundation::Error>& error) override;
  void didReceiveUserInfo(system::WatchSession& session, const json::Value& userInfo) override;
  void didFinishFileTransfer(system::WatchSession& session, const std::string& file,
                             const std::optional<foundation::Error>& error) override;
  void didReceiveFile(system::WatchSession& session, const std::string& file) override;
  // ---- Layout -----------------------------------------------------------------------------
  void setupScrollViews();
  void setupAppearance();
  void updatePageControl(ui::ScrollView& scrollView);
  void scrollToPage(ui::PageControl& pageControl);
  void initLayout();
  bool isPortrait() const;
  void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

  // ---- Saved places -----------------------------------------------------------------------
  // Writes every saved city under "Key_LocationData"; a failed read writes nothing.
  void writeSavedPlaces();

  // The name of the image last given to an image view or a button by this screen (the name
  // asked for, also when the bundle has no such image).
  std::string shownImageName(const ui::View& view) const;

 protected:
  explicit MainUIViewController(Dependencies dependencies);

 private:
  void startSpinner();
  void stopSpinner();
  void setImage(const std::weak_ptr<ui::ImageView>& view, std::string_view name);
  void setButtonImage(const std::weak_ptr<ui::Button>& button, std::string_view name);
  void applyWeather(const WeatherPresentation& shown);
  RefreshPlace placeFor(const RequestContext& request) const;
  void writeCityRow(const WeatherPresentation& shown, const RefreshPlace& place);
  void fillAirQuality(const AirQualityReading& reading, std::int64_t index);
  bool isCurrentRequest(const RequestContext& request) const;
  RequestContext contextFor(double latitude, double longitude) const;
  void reverseGeocodeTitle(double latitude, double longitude);
  void reloadWidgets();
  std::weak_ptr<MainUIViewController> weakSelf();

  std::shared_ptr<WeatherServiceClient> service_;
  std::function<int()> airQualityDraw_;
  std::unique_ptr<DatabaseUtility> db_;
  bool showsDeviceLocation_ = true;
  std::optional<std::int64_t> deviceRowId_;
  bool locationDelegateSet_ = false;
  std::unordered_map<const ui::View*, std::string> imageNames_;
};

}  // namespace corvane::app
