#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CorvaneShared/ServiceSession.h"
#include "CorvaneWidget/SettingUtility.h"
#include "platform/base/Result.h"
#include "platform/foundation/NewestRequests.h"
#include "platform/json/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/ExtensionContext.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

namespace corvane::today {

// The Today widget's one screen. On load it shows the last cached weather at once (with the
// app's current place from the app group), then runs one cycle of its own: a token, then the
// weather and the first air-quality source side by side, and the second source when the first
// gives nothing usable. Answers fill the labels and are cached; only the answer to the newest
// request of its kind (the weather; the air quality with its second source) is taken, and
// an answer that holds nothing of its kind to use (see shared::ServiceAnswer) is a failure. In
// the notification centre it is compact (the upper panel) or expanded (both panels); a tap
// opens the app.
//
// Outlets are weak and every use checks them: a scene without one loses that view, nothing
// more. The token lives in memory and under "Key_AccessToken" in the widget's own defaults;
// no console line names a URL, the secret or the token. Main thread. Every answer arrives on
// the main loop after the call that asked for it, so the cache is shown (and the app group's
// coordinates are copied into it) before the weather is asked for.
class TodayViewController : public ui::ViewController, public ui::WidgetProviding {
 public:
  static constexpr std::string_view kStoryboardIdentifier = "TodayViewController";
  static constexpr std::string_view kOpenAppURL = "corvane6499000001://open";
  static constexpr double kWeatherTimeoutSeconds = 5;
  static constexpr double kAirQualityTimeoutSeconds = 5;
  static constexpr double kAirQualityFallbackTimeoutSeconds = 15;
  static constexpr double kDisplayModeAnimationSeconds = 0.5;

  // What the screen talks to. `http` is the client of every request; `random` the 32-bit
  // source of the second air-quality source's adjustment (a uniform draw when empty).
  struct Dependencies {
    std::shared_ptr<net::HttpClient> http;
    std::function<std::uint32_t()> random;
    // Turns an answer into its clear text ("" when it does not decrypt); empty: the service
    // settings' key.
    std::function<std::string(std::string_view answer)> decrypt;
  };

  static std::shared_ptr<TodayViewController> make(Dependencies dependencies);

#define CORVANE_TODAY_OUTLET(Type, name) std::weak_ptr<Type> name;
#include "CorvaneWidget/TodayOutlets.inc"
#undef CORVANE_TODAY_OUTLET

  // Heights in points: the upper panel, the gap under it, what the lower panel adds.
  double widgetHeight = 110.0;
  double offsetHeight = 2.0;
  double secondHeight = 20.0;

  // ---- Life cycle and the notification centre ----------------------------------------

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void didReceiveMemoryWarning() override;

  // Answers "new data" at once; starts no work.
  void widgetPerformUpdate(UpdateCompletion completion) override;
  void widgetActiveDisplayModeDidChange(ui::WidgetDisplayMode mode, ui::Size maximumSize) override;

  // The scene's action: opens the app.
  void actionCallApplication();

  // ---- Steps (virtual so that tests can watch their order) --------------------------

  virtual void requestToken();
  virtual void setupWidgetFonts();
  virtual void openContainingApp();
  virtual void showCachedWeather();
  virtual void requestWeather();
  virtual void requestAirQuality(double latitude, double longitude);
  virtual void requestAirQualityFallback(double latitude, double longitude);

  // Response handlers, as the client calls them.
  void handleTokenResponse(const foundation::Result<json::Value>& answer);
  void handleWeatherResponse(const foundation::Result<std::string>& answer);
  void handleAirQualityResponse(const foundation::Result<std::string>& answer, double latitude,
                                double longitude);
  void handleAirQualityFallbackResponse(const foundation::Result<std::string>& answer);

  // The localised Beaufort name of a wind speed: km/h, or mph for "imperial".
  static std::string beaufortName(std::string_view unit, double speed);

  const SettingUtility& settingUtility() const {
    return settingUtility_;
  }
  SettingUtility& settingUtility() {
    return settingUtility_;
  }
  const std::string& accessToken() const {
    return session_->token();
  }
  // The daily phrase row `row` (1...6) last drew, which the cache stores for its icon;
  // absent when the row's icon came from the cache.
  const std::optional<std::string>& forecastIconPhrase(int row) const;

 protected:
  explicit TodayViewController(Dependencies dependencies);

 private:
  void layoutWidgetViews();
  void updateDisplayMode(ui::WidgetDisplayMode mode, ui::Size maximumSize);
  void animateDisplayModeChange();
  void applyDisplayModeAlpha(ui::WidgetDisplayMode mode);
  void fillForecastRow(int row, const shared::DayForecast& day, std::string_view unit);
  void showAirQuality(std::int64_t index, std::int64_t amount);
  // The widget's session: its time-outs, its token kept in its own defaults, and its lines
  // (a failure prints the client's message, after "InitAirQuality error" or
  // "InitAirQuality2 error" for the air quality; only the second source's decryption is
  // printed).
  static std::shared_ptr<shared::ServiceSession> makeSession(const Dependencies& dependencies);
  std::weak_ptr<TodayViewController> weakSelf();

  std::array<std::weak_ptr<ui::Label>, 6> forecastDateLabels() const;
  std::array<std::weak_ptr<ui::Label>, 6> forecastTempLabels() const;
  std::array<std::weak_ptr<ui::ImageView>, 6> forecastIcons() const;

  Dependencies dependencies_;
  SettingUtility settingUtility_;
  std::shared_ptr<shared::ServiceSession> session_;
  std::array<std::optional<std::string>, 6> iconPhrases_;
  foundation::NewestRequests<> weatherRequests_;
  // The first source's requests; the second source answers for the one it stands in for.
  foundation::NewestRequests<> airQualityRequests_;
};

}  // namespace corvane::today
