#include "Corvane/main/MainUIViewController.h"

#include <cxxabi.h>

#include <random>
#include <typeinfo>

#include "Corvane/foundation/AppGroupUtility.h"
#include "Corvane/foundation/PublicFunction.h"
#include "Corvane/main/MainScreenEnvironment.h"
#include "Corvane/main/WeatherFormat.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/NumberFormat.h"
#include "platform/system/DeviceModel.h"
#include "platform/system/ImpactFeedbackGenerator.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"

namespace corvane::app {

using foundation::Console;
using foundation::MainLoop;

namespace {

constexpr double kRefreshSpinSeconds = 1.0;

void playMediumImpact() {
  system::ImpactFeedbackGenerator generator(system::ImpactStyle::Medium);
  generator.prepare();
  generator.impactOccurred();
}

std::string unqualifiedName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
  return name;
}

}  // namespace

bool isInstanceOfClassNamed(const ui::ViewController& controller, std::string_view className) {
  return unqualifiedName(typeid(controller)) == className;
}

std::shared_ptr<MainUIViewController> MainUIViewController::make(Dependencies dependencies) {
  return std::shared_ptr<MainUIViewController>(new MainUIViewController(std::move(dependencies)));
}

MainUIViewController::MainUIViewController(Dependencies dependencies)
    : service_(WeatherServiceClient::make(dependencies.http ? dependencies.http
                                                            : std::make_shared<net::HttpClient>())),
      airQualityDraw_(std::move(dependencies.airQualityDraw)) {
  locationManager = dependencies.locationManager ? dependencies.locationManager
                                                 : location::LocationManager::make();
  if (!airQualityDraw_) {
    airQualityDraw_ = [engine = std::mt19937(std::random_device{}())]() mutable {
      return std::uniform_int_distribution<int>(1, 5)(engine);
    };
  }
  isPad = system::DeviceModel::isPad(system::DeviceModel::current());
  const ui::Size screen =
      ui::Window::sizeFor(isPad ? ui::DeviceIdiom::pad : ui::DeviceIdiom::phone);
  screenWidth = screen.width;
  screenHeight = screen.height;
}

MainUIViewController::~MainUIViewController() = default;

std::weak_ptr<MainUIViewController> MainUIViewController::weakSelf() {
  return std::static_pointer_cast<MainUIViewController>(shared_from_this());
}

DatabaseUtility& MainUIViewController::db() {
  if (!db_) db_ = std::make_unique<DatabaseUtility>();
  return *db_;
}

// ---- Life cycle -------------------------------------------------------------------------

void MainUIViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  requestToken();
  setupScrollViews();
}

void MainUIViewController::viewWillAppear(bool animated) {
  BaseUIViewController::viewWillAppear(animated);
  if (auto header = headerView.lock()) header->screenWillAppear();
  ui::Application::shared().setApplicationIconBadgeNumber(0);
  setupLocation();
  setupWatchSession();
  requestWeather();
  updateLocationTitle();
  writeSavedPlaces();
  reloadWidgets();
}

void MainUIViewController::viewDidAppear(bool animated) {
  BaseUIViewController::viewDidAppear(animated);
  initLayout();
  Console::print(std::string("isPortrait:") + (isPortrait() ? "true" : "false"));
}

void MainUIViewController::viewWillDisappear(bool animated) {
  BaseUIViewController::viewWillDisappear(animated);
  writeSavedPlaces();
  reloadWidgets();
}

void MainUIViewController::viewDidDisappear(bool animated) {
  BaseUIViewController::viewDidDisappear(animated);
  if (auto header = headerView.lock()) header->screenDidDisappear();
  if (MainScreenEnvironment::systemVersion().isAtLeast(16, 1)) endLiveActivities();
}

void MainUIViewController::viewWillTransitionToSize(ui::Size size) {
  BaseUIViewController::viewWillTransitionToSize(size);
  if (!isPad) return;
  Console::print("Width:" + foundation::shortestDecimal(size.width) +
                 ",Height:" + foundation::shortestDecimal(size.height) + " Transition");
}

bool MainUIViewController::isPortrait() const {
  const auto orientation = MainScreenEnvironment::orientation();
  return orientation == DeviceOrientation::portrait ||
         orientation == DeviceOrientation::portraitUpsideDown;
}

// ---- Actions ------------------------------------------------------------------------------

void MainUIViewController::actionSetting() {
  openAbout();
}
void MainUIViewController::actionSunrise() {
  openSunrise();
}
void MainUIViewController::actionChart() {
  openChart();
}
void MainUIViewController::actionBluetooth() {
  openBluetooth();
}
void MainUIViewController::actionNoise() {
  openNoise();
}
void MainUIViewController::actionRefresh() {
  refreshWeather();
}
void MainUIViewController::actionInfo() {
  refreshAirQuality();
}
void MainUIViewController::actionTempUnit() {
  toggleTemperatureUnit();
}
void MainUIViewController::actionVoice() {
  playMediumImpact();
}

void MainUIViewController::actionLocationSetting() {
  playMediumImpact();
  openCityList();
}

void MainUIViewController::locationTitleTapped() {
  playMediumImpact();
  openCityList();
}

// ---- Navigation -------------------------------------------------------------------------

std::shared_ptr<ui::ViewController> MainUIViewController::presentScreen(
    std::string_view identifier, const std::function<void(ui::ViewController&)>& prepare) {
  playMediumImpact();
  if (storyboardName().empty()) return nullptr;
  auto screen = ui::Storyboard(storyboardName()).instantiateViewController(identifier);
  if (!screen || !isInstanceOfClassNamed(*screen, identifier)) return nullptr;
  screen->setModalPresentationStyle(ui::ModalPresentationStyle::fullScreen);
  if (prepare) prepare(*screen);
  present(screen, true);
  return screen;
}

void MainUIViewController::openAbout() {
  presentScreen("AboutUIViewController");
}
void MainUIViewController::openBluetooth() {
  presentScreen("BluetoothMainUIViewController");
}
void MainUIViewController::openNoise() {
  presentScreen("NoiseUIViewController");
}

void MainUIViewController::openSunrise() {
  presentScreen("SunriseUIViewController", [this](ui::ViewController& screen) {
    if (auto* receiver = dynamic_cast<SunriseDataReceiver*>(&screen)) {
      receiver->setForecasts10days(forecasts10days);
    }
  });
}

void MainUIViewController::openChart() {
  if (!MainScreenEnvironment::systemVersion().isAtLeast(16, 0)) {
    playMediumImpact();
    return;
  }
  presentScreen("ChartUIViewController", [this](ui::ViewController& screen) {
    if (auto* receiver = dynamic_cast<ChartDataReceiver*>(&screen)) {
      auto title = labelCurrentLocation.lock();
      receiver->setChartData(forecastsAllData, title ? title->text() : std::nullopt);
    }
  });
}

void MainUIViewController::openCityList() {
  // The callers play the haptic; this opener has none of its own.
  if (storyboardName().empty()) return;
  auto screen =
      ui::Storyboard(storyboardName()).instantiateViewController("CityListUIViewController");
  if (!screen || !isInstanceOfClassNamed(*screen, "CityListUIViewController")) return;
  screen->setModalPresentationStyle(ui::ModalPresentationStyle::fullScreen);
  present(screen, true);
}

// ---- Refresh button and cached weather ----------------------------------------------------

void MainUIViewController::refreshWeather() {
  playMediumImpact();
  auto weak = weakSelf();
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
  // The same guard as the weather request: no point, no question.
  if (!WeatherServiceClient::isUsablePoint(currentLocation.latitude, currentLocation.longitude))
    return;
  requestAirQuality(currentLocation.latitude, currentLocation.longitude);
}

void MainUIViewController::showCachedWeather() {
  const AppGroupUtility snapshot;
  auto text = [](const std::optional<std::string>& value) { return value.value_or(""); };
  if (auto label = labelTemperature.lock()) label->setText(text(snapshot.temperatureNumber));
  if (auto label = labelRain.lock()) label->setText(text(snapshot.rain));
  if (auto label = labelHumidity.lock()) label->setText(text(snapshot.humidity));
  if (auto label = labelTemperatureRange.lock()) label->setText(text(snapshot.temperatureRange));
  if (auto label = labelCurrentWeather.lock()) {
    label->setText(text(snapshot.currentWeatherDescription));
    PublicFunction::applyLabelFont(*label, text(snapshot.currentWeatherDescription),
                                   isPad ? 46 : 26);
  }
  if (auto label = labelWind.lock()) {
    label->setText(text(snapshot.wind));
    // 13 on every device, unlike the live answer (26 on a pad): the cached view keeps it.
    PublicFunction::applyLabelFont(*label, text(snapshot.wind), 13);
  }
  const std::string icon = text(snapshot.currentWeatherIcon);
  setImage(iconCurrentTemperature, icon.empty() ? "blank" : icon);
  setButtonImage(btnTempUnit, unitIconNameForSnapshot(text(snapshot.temperatureUint)));
}

// ---- Saved places -------------------------------------------------------------------------

void MainUIViewController::writeSavedPlaces() {
  // A failed read must not replace the list the widgets and the place picker rely on.
  auto rows = db().readAllCities();
  if (!rows.ok()) return;
  PublicFunction::saveAppGroupJSON("Key_LocationData", json::Value::array(*rows));
}

// ---- Views --------------------------------------------------------------------------------

void MainUIViewController::startSpinner() {
  if (auto header = headerView.lock()) {
    if (auto spinner = header->loading.lock()) spinner->startAnimating();
  }
}

void MainUIViewController::stopSpinner() {
  if (auto header = headerView.lock()) {
    if (auto spinner = header->loading.lock()) spinner->stopAnimating();
  }
}

void MainUIViewController::setImage(const std::weak_ptr<ui::ImageView>& view,
                                    std::string_view name) {
  auto imageView = view.lock();
  if (!imageView) return;
  imageView->setImage(ui::Image::named(name));
  imageNames_[imageView.get()] = std::string(name);
}

void MainUIViewController::setButtonImage(const std::weak_ptr<ui::Button>& button,
                                          std::string_view name) {
  auto target = button.lock();
  if (!target) return;
  target->setImage(ui::Image::named(name), ui::ControlState::normal);
  imageNames_[target.get()] = std::string(name);
}

std::string MainUIViewController::shownImageName(const ui::View& view) const {
  auto found = imageNames_.find(&view);
  return found == imageNames_.end() ? std::string() : found->second;
}

}  // namespace corvane::app
