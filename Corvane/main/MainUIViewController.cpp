/*
 * Builds the home screen with its collaborators and drives them through the screen's life cycle
 * and buttons. make creates the screen, then assemble wires the collaborators. They share one
 * service client and one saved-places helper, and reach the outlets through a weak pointer tied to
 * the screen's lifetime. Appearance reads the current place, then requests weather and the title,
 * and writes the saved places for the widgets. Every delayed or hooked call captures the screen
 * weakly, so work that arrives after the screen is gone does nothing.
 */
#include "Corvane/main/MainUIViewController.h"

#include "Corvane/foundation/PublicFunction.h"
#include "Corvane/foundation/SettingUtility.h"
#include "Corvane/main/MainScreenEnvironment.h"
#include "Corvane/shell/ChartDataReceiver.h"
#include "Corvane/shell/SunriseDataReceiver.h"
#include "CorvaneShared/NumberText.h"
#include "platform/base/NumberFormat.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/DeviceModel.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/widgets/WidgetCenter.h"

namespace corvane::app {

using foundation::Console;
using foundation::MainLoop;

namespace {

// How long the refresh button's spin lasts. It is fixed and does not wait for the weather answer.
constexpr double kRefreshSpinSeconds = 1.0;

}  // namespace

std::shared_ptr<MainUIViewController> MainUIViewController::make(Dependencies dependencies) {
  // The constructor is protected, so make_shared cannot reach it. The shared_ptr must exist before
  // assemble, which calls shared_from_this.
  auto screen = std::shared_ptr<MainUIViewController>(new MainUIViewController());
  screen->assemble(std::move(dependencies));
  return screen;
}

MainUIViewController::MainUIViewController() {
  // The device class and screen size are read once, here; later rotations do not change them.
  isPad = system::DeviceModel::isPad(system::DeviceModel::current());
  const ui::Size screen =
      ui::Window::sizeFor(isPad ? ui::DeviceIdiom::pad : ui::DeviceIdiom::phone);
  screenWidth = screen.width;
  screenHeight = screen.height;
}

MainUIViewController::~MainUIViewController() = default;

// The collaborators reach the outlets through a pointer that shares the screen's ownership,
// so they need the screen's shared_ptr: they are made once it exists.
void MainUIViewController::assemble(Dependencies dependencies) {
  // The aliasing shared_ptr points at the MainOutlets base but shares the screen's control block.
  // The weak pointer made from it expires exactly when the screen does.
  const auto weak = weakSelf();
  const std::weak_ptr<MainOutlets> outlets =
      std::shared_ptr<MainOutlets>(shared_from_this(), static_cast<MainOutlets*>(this));
  // An empty HTTP client or location manager in the dependencies falls back to a default one, so
  // tests can supply their own.
  service_ = WeatherServiceClient::make(dependencies.http ? std::move(dependencies.http)
                                                          : std::make_shared<net::HttpClient>());
  places_ = std::make_shared<SavedPlaces>();
  watch_ = WatchSync::make(places_);
  liveActivity_ = LiveActivityControl::make();
  display_ = std::make_shared<WeatherDisplay>(outlets, isPad);

  MainScreenLocation::Dependencies location;
  location.service = service_;
  location.places = places_;
  location.locationManager = dependencies.locationManager ? dependencies.locationManager
                                                          : location::LocationManager::make();
  location.outlets = outlets;
  location.isPad = isPad;
  // The screen owns location_, and location_ owns these hooks. Capturing the screen strongly here
  // would form a cycle that keeps both alive.
  location.hooks.requestWeather = [weak] {
    if (auto self = weak.lock()) self->requestWeather();
  };
  location.hooks.showCachedWeather = [weak] {
    if (auto self = weak.lock()) self->showCachedWeather();
  };
  // location_ must exist before refresh_, which takes it along with the shared service, display
  // and places.
  location_ = MainScreenLocation::make(std::move(location));

  WeatherRefresh::Dependencies refresh;
  refresh.service = service_;
  refresh.location = location_;
  refresh.display = display_;
  refresh.places = places_;
  refresh.watch = watch_;
  refresh.liveActivity = liveActivity_;
  refresh.airQualityDraw = std::move(dependencies.airQualityDraw);
  refresh.decrypt = std::move(dependencies.decrypt);
  refresh_ = WeatherRefresh::make(std::move(refresh));

  layout_ = MainScreenLayout::make(outlets, isPad, [weak] {
    if (auto self = weak.lock()) self->locationTitleTapped();
  });
}

std::weak_ptr<MainUIViewController> MainUIViewController::weakSelf() {
  return std::static_pointer_cast<MainUIViewController>(shared_from_this());
}

// ---- Life cycle -------------------------------------------------------------------------

void MainUIViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  // The token is requested once per load, not on every appearance.
  requestToken();
  setupScrollViews();
}

void MainUIViewController::viewWillAppear(bool animated) {
  BaseUIViewController::viewWillAppear(animated);
  if (auto header = headerView.lock()) header->screenWillAppear();
  ui::Application::shared().setApplicationIconBadgeNumber(0);
  // setupLocation goes first. It sets weatherId and showsDeviceLocation from the current row, and
  // the weather request and title lookup below depend on both.
  setupLocation();
  setupWatchSession();
  requestWeather();
  updateLocationTitle();
  writeSavedPlacesAndReloadWidgets();
}

void MainUIViewController::viewDidAppear(bool animated) {
  BaseUIViewController::viewDidAppear(animated);
  // The page sizes are read once the screen has appeared. If scrollSubview1 is gone, viewWidth and
  // viewHeight keep their earlier values, 0 at first.
  initLayout();
  Console::print(std::string("isPortrait:") + (isPortrait() ? "true" : "false"));
}

void MainUIViewController::viewWillDisappear(bool animated) {
  BaseUIViewController::viewWillDisappear(animated);
  writeSavedPlacesAndReloadWidgets();
}

void MainUIViewController::viewDidDisappear(bool animated) {
  BaseUIViewController::viewDidDisappear(animated);
  if (auto header = headerView.lock()) header->screenDidDisappear();
  // Live activities are ended on disappearance only from system 16.1.
  if (MainScreenEnvironment::systemVersion().isAtLeast(16, 1)) endLiveActivities();
}

void MainUIViewController::viewWillTransitionToSize(ui::Size size) {
  BaseUIViewController::viewWillTransitionToSize(size);
  // Only a pad logs the new size; nothing is laid out again.
  if (!isPad) return;
  Console::print("Width:" + foundation::shortestDecimal(size.width) +
                 ",Height:" + foundation::shortestDecimal(size.height) + " Transition");
}

bool MainUIViewController::isPortrait() const {
  // Face-up, face-down and unknown orientations count as not portrait.
  const auto orientation = MainScreenEnvironment::orientation();
  return orientation == DeviceOrientation::portrait ||
         orientation == DeviceOrientation::portraitUpsideDown;
}

void MainUIViewController::initLayout() {
  Console::print("Width:" + shared::decimalText(screenWidth) +
                 ",Height:" + shared::decimalText(screenHeight) + " Init");
  if (auto page = scrollSubview1.lock()) {
    viewWidth = page->bounds().width();
    viewHeight = page->bounds().height();
  }
  Console::print("Width:" + shared::decimalText(viewWidth) +
                 ",Height:" + shared::decimalText(viewHeight) + " Layer1");
}

// ---- Actions ------------------------------------------------------------------------------

void MainUIViewController::actionLocationSetting() {
  playMediumImpact();
  openCityList();
}

void MainUIViewController::locationTitleTapped() {
  playMediumImpact();
  openCityList();
}

// ---- Navigation -------------------------------------------------------------------------

void MainUIViewController::openSunrise() {
  presentScreen<SunriseDataReceiver>(
      "SunriseUIViewController",
      [this](SunriseDataReceiver& sunrise) { sunrise.setForecasts10days(forecasts10days()); });
}

void MainUIViewController::openChart() {
  // Below system 16.0 the chart is not opened; the tap only plays the haptic.
  if (!MainScreenEnvironment::systemVersion().isAtLeast(16, 0)) {
    playMediumImpact();
    return;
  }
  presentScreen<ChartDataReceiver>("ChartUIViewController", [this](ChartDataReceiver& chart) {
    auto title = labelCurrentLocation.lock();
    // A title label that is gone passes no title.
    chart.setChartData(forecastsAllData(), title ? title->text() : std::nullopt);
  });
}

// ---- Refresh ------------------------------------------------------------------------------

void MainUIViewController::refreshWeather() {
  playMediumImpact();
  auto weak = weakSelf();
  // The spin starts on the next main-loop turn and is removed after kRefreshSpinSeconds. Both
  // steps are skipped if the screen is gone.
  MainLoop::main().async([weak] {
    auto self = weak.lock();
    if (!self) return;
    if (auto button = self->btnRefresh.lock()) PublicFunction::startRotation(*button->imageView());
  });
  MainLoop::main().asyncAfter(kRefreshSpinSeconds, [weak] {
    auto self = weak.lock();
    if (!self) return;
    if (auto button = self->btnRefresh.lock()) button->imageView()->layer().removeAllAnimations();
  });
  requestWeather();
  updateLocationTitle();
}

void MainUIViewController::refreshAirQuality() {
  playMediumImpact();
  const location::LocationCoordinate2D point = location_->currentLocation;
  // The same guard as the weather request: no point, no question.
  if (!WeatherServiceClient::isUsablePoint(point.latitude, point.longitude)) return;
  requestAirQuality(point.latitude, point.longitude);
}

void MainUIViewController::toggleTemperatureUnit() {
  playMediumImpact();
  const SettingUtility settings;
  auto defaults = foundation::UserDefaults::standard();
  // The stored temperature setting is flipped and synchronized before the weather is requested
  // again.
  defaults->set(SettingUtility::kKeyTable[SettingUtility::kTemperatureKey],
                std::string(toggledTemperatureSetting(settings.temperature)));
  defaults->synchronize();
  requestWeather();
  if (MainScreenEnvironment::systemVersion().isAtLeast(14, 0)) reloadWidgets();
}

// ---- Widgets ----------------------------------------------------------------------------

void MainUIViewController::writeSavedPlacesAndReloadWidgets() {
  auto weak = weakSelf();
  // The widgets are reloaded only from the write's completion, so they read the new list.
  writeSavedPlaces([weak] {
    if (auto self = weak.lock()) self->reloadWidgets();
  });
}

void MainUIViewController::reloadWidgets() {
  if (MainScreenEnvironment::systemVersion().isAtLeast(14, 0)) {
    // Below system 14.0 no timelines are reloaded.
    widgets::WidgetCenter::shared().reloadAllTimelines();
  }
}

}  // namespace corvane::app
