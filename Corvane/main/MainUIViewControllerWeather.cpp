// The main screen's refresh: requests, the weather and air-quality answers, and what a
// weather answer stores (snapshot, saved-cities row, watch, live activity).

#include "Corvane/foundation/GlobalConfig.h"
#include "Corvane/foundation/PublicFunction.h"
#include "Corvane/foundation/SettingUtility.h"
#include "Corvane/main/MainScreenEnvironment.h"
#include "Corvane/main/MainUIViewController.h"
#include "CorvaneShared/NumberText.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/ImpactFeedbackGenerator.h"

namespace corvane::app {

using foundation::Console;
using foundation::Result;

namespace {

std::string decryptLine(std::string_view handler, bool decrypted) {
  return std::string(handler) + " decrypt:" + (decrypted ? "true" : "false");
}

}  // namespace

MainUIViewController::RequestContext MainUIViewController::contextFor(double latitude,
                                                                      double longitude) const {
  return RequestContext{weatherId, latitude, longitude};
}

bool MainUIViewController::isCurrentRequest(const RequestContext& request) const {
  return request.weatherId == weatherId;
}

void MainUIViewController::requestToken() {
  service_->requestToken();
}

void MainUIViewController::InitWeatherData() {
  requestWeather();
  updateLocationTitle();
}

void MainUIViewController::requestWeather() {
  const double latitude = currentLocation.latitude;
  const double longitude = currentLocation.longitude;
  if (!WeatherServiceClient::isUsablePoint(latitude, longitude)) return;
  startSpinner();
  auto weak = weakSelf();
  const RequestContext request = contextFor(latitude, longitude);
  service_->requestWeather(latitude, longitude, [weak, request](Result<std::string> answer) {
    if (auto self = weak.lock()) self->InitWeatherState(answer, request);
  });
  requestAirQuality(latitude, longitude);
}

void MainUIViewController::requestAirQuality(double latitude, double longitude) {
  startSpinner();
  auto weak = weakSelf();
  const RequestContext request = contextFor(latitude, longitude);
  service_->requestAirQuality(latitude, longitude, [weak, request](Result<std::string> answer) {
    if (auto self = weak.lock()) self->InitAirQuality(answer, request);
  });
}

void MainUIViewController::requestAirQuality2(double latitude, double longitude) {
  startSpinner();
  auto weak = weakSelf();
  const RequestContext request = contextFor(latitude, longitude);
  service_->requestAirQuality2(latitude, longitude, [weak, request](Result<std::string> answer) {
    if (auto self = weak.lock()) self->InitAirQuality2(answer, request);
  });
}

void MainUIViewController::requestIPLocation(bool refreshWeatherAfter) {
  startSpinner();
  auto weak = weakSelf();
  const std::int64_t requestedFor = weatherId;
  service_->requestIPLocation(
      [weak, refreshWeatherAfter, requestedFor](Result<json::Value> answer) {
        if (auto self = weak.lock())
          self->handleIPLocation(answer, refreshWeatherAfter, requestedFor);
      });
}

void MainUIViewController::handleIPLocation(const Result<json::Value>& answer,
                                            bool refreshWeatherAfter,
                                            std::int64_t requestedForWeatherId) {
  if (!answer.ok()) {
    Console::print(failureLine("requestIPLocation", answer.error()));
    return;
  }
  // The IP point stands in for the device's position only: it never moves a chosen city,
  // nor a place other than the one it was asked for.
  if (showsDeviceLocation_ && requestedForWeatherId == weatherId) {
    const double latitude = (*answer)["lat"].asDouble();
    const double longitude = (*answer)["lon"].asDouble();
    currentLocation = {latitude, longitude};
    if (refreshWeatherAfter) {
      requestWeather();
      updateLocationTitle();
    } else {
      reverseGeocodeTitle(latitude, longitude);
    }
  }
  stopSpinner();
}

void MainUIViewController::toggleTemperatureUnit() {
  system::ImpactFeedbackGenerator generator(system::ImpactStyle::Medium);
  generator.prepare();
  generator.impactOccurred();
  const SettingUtility settings;
  auto defaults = foundation::UserDefaults::standard();
  defaults->set(SettingUtility::kKeyTable[SettingUtility::kTemperatureKey],
                std::string(toggledTemperatureSetting(settings.temperature)));
  defaults->synchronize();
  requestWeather();
  if (MainScreenEnvironment::systemVersion().isAtLeast(14, 0)) reloadWidgets();
}

// ---- Weather answer -----------------------------------------------------------------------

void MainUIViewController::InitWeatherState(const Result<std::string>& answer,
                                            const RequestContext& request) {
  if (!answer.ok()) {
    Console::print(failureLine("InitWeatherState", answer.error()));
    return;
  }
  if (!isCurrentRequest(request)) {
    Console::print("InitWeatherState dropped: the shown place changed");
    return;
  }
  const std::string decrypted = PublicFunction::decryptResponse(*answer);
  Console::print(decryptLine("InitWeatherState", !decrypted.empty()));
  if (decrypted.empty()) return;
  auto document = parseWeatherDocument(decrypted);
  if (!document) {
    // Zeros shown and stored as a refresh would be a failure passed off as weather.
    Console::print("InitWeatherState failure: the answer is not a weather document");
    return;
  }
  Console::print("InitWeatherState success");
  forecastsAllData = *document;

  const UnitSystem unit = unitSystemForSetting(SettingUtility().temperature);
  setButtonImage(btnTempUnit, unitIconName(unit));
  PresentationTexts texts{GlobalConfig::beaufortNames(), GlobalConfig::captionPressure()};
  const WeatherPresentation shown =
      presentWeather(*document, unit, PublicFunction::currentLanguageCode(), texts);
  forecasts10days = (*document)["fcstdaily10short"]["forecasts"];
  applyWeather(shown);

  const RefreshPlace place = placeFor(request);
  snapshotFor(shown, place).save();
  writeCityRow(shown, place);
  if (auto label = labelLongTime.lock()) {
    foundation::DateFormatter formatter("yyyy-MM-dd HH:mm", "zh_Hans", "Asia/Shanghai");
    formatter.setCalendarIdentifier("gregorian");
    label->setText(formatter.string(foundation::MainLoop::main().now()));
  }
  stopSpinner();
  updateWatchData();
  if (MainScreenEnvironment::systemVersion().isAtLeast(16, 1)) {
    const ContentState state = contentStateFor(shown, place);
    startLiveActivity(state);
    updateLiveActivities(state);
  }
}

RefreshPlace MainUIViewController::placeFor(const RequestContext& request) const {
  RefreshPlace place;
  place.latitude = request.latitude;
  place.longitude = request.longitude;
  if (auto label = labelCurrentLocation.lock()) place.title = label->text().value_or("");
  if (auto label = labelCurrentLocationSubtitle.lock()) place.subtitle = label->text().value_or("");
  return place;
}

void MainUIViewController::applyWeather(const WeatherPresentation& shown) {
  const double detailSize = isPad ? 26 : 13;
  if (auto label = labelCurrentWeather.lock()) {
    label->setText(shown.currentWeather);
    PublicFunction::applyLabelFont(*label, shown.currentWeather, isPad ? 46 : 26);
  }
  setImage(iconCurrentTemperature, shown.iconName);
  if (auto label = labelHumidity.lock()) label->setText(shown.humidity);
  if (auto label = labelTemperatureRange.lock()) label->setText(shown.temperatureRange);
  if (auto label = labelFeelslike.lock()) label->setText(shown.feelslike);
  setImage(imageTempIcon, shown.seasonalImage);
  if (auto label = labelWind.lock()) {
    label->setText(shown.wind);
    PublicFunction::applyLabelFont(*label, shown.wind, detailSize);
  }
  if (auto label = labelTemperature.lock()) label->setText(shown.temperature);
  if (auto label = labelUVMore.lock()) {
    label->setText(shown.pressure);
    PublicFunction::applyLabelFont(*label, shown.pressure, detailSize);
  }
  if (auto label = labelUVNumber.lock()) label->setText(shown.uvNumber);
  auto indicator = labelUVIndicator.lock();
  auto scale = viewUVDescription.lock();
  if (indicator && scale) {
    ui::Rect frame = indicator->frame();
    frame.origin.x = scaleIndicatorX(scale->frame().x(), scale->frame().width(), 12,
                                     static_cast<double>(shown.uvIndex), frame.width());
    indicator->setFrame(frame);
  }
  if (auto label = labelRain.lock()) label->setText(shown.rain);

  if (auto view = viewSunrise.lock()) view->setHidden(false);
  const std::weak_ptr<ui::Label> dates[] = {
      labelForecastDate1, labelForecastDate2, labelForecastDate3, labelForecastDate4,
      labelForecastDate5, labelForecastDate6, labelForecastDate7, labelForecastDate8,
      labelForecastDate9, labelForecastDate10};
  const std::weak_ptr<ui::Label> temps[] = {
      labelForecastTemp1, labelForecastTemp2, labelForecastTemp3, labelForecastTemp4,
      labelForecastTemp5, labelForecastTemp6, labelForecastTemp7, labelForecastTemp8,
      labelForecastTemp9, labelForecastTemp10};
  const std::weak_ptr<ui::ImageView> icons[] = {
      iconForecast1, iconForecast2, iconForecast3, iconForecast4, iconForecast5,
      iconForecast6, iconForecast7, iconForecast8, iconForecast9, iconForecast10};
  for (std::size_t i = 0; i < shown.daily.size(); ++i) {
    const DailyForecastRow& row = shown.daily[i];
    if (auto label = dates[i].lock()) {
      label->setText(row.weekday);
      PublicFunction::applyLabelFont(*label, row.weekday, detailSize);
    }
    if (auto label = temps[i].lock()) label->setText(row.temperatures);
    setImage(icons[i], row.iconName);
  }
  const std::weak_ptr<ui::Label> hourTemps[] = {
      label24HourTemp1,  label24HourTemp2,  label24HourTemp3,  label24HourTemp4,  label24HourTemp5,
      label24HourTemp6,  label24HourTemp7,  label24HourTemp8,  label24HourTemp9,  label24HourTemp10,
      label24HourTemp11, label24HourTemp12, label24HourTemp13, label24HourTemp14, label24HourTemp15,
      label24HourTemp16, label24HourTemp17, label24HourTemp18, label24HourTemp19, label24HourTemp20,
      label24HourTemp21, label24HourTemp22, label24HourTemp23, label24HourTemp24};
  const std::weak_ptr<ui::Label> hourTimes[] = {
      label24HourDate1,  label24HourDate2,  label24HourDate3,  label24HourDate4,  label24HourDate5,
      label24HourDate6,  label24HourDate7,  label24HourDate8,  label24HourDate9,  label24HourDate10,
      label24HourDate11, label24HourDate12, label24HourDate13, label24HourDate14, label24HourDate15,
      label24HourDate16, label24HourDate17, label24HourDate18, label24HourDate19, label24HourDate20,
      label24HourDate21, label24HourDate22, label24HourDate23, label24HourDate24};
  const std::weak_ptr<ui::ImageView> hourIcons[] = {
      icon24Hour1,  icon24Hour2,  icon24Hour3,  icon24Hour4,  icon24Hour5,  icon24Hour6,
      icon24Hour7,  icon24Hour8,  icon24Hour9,  icon24Hour10, icon24Hour11, icon24Hour12,
      icon24Hour13, icon24Hour14, icon24Hour15, icon24Hour16, icon24Hour17, icon24Hour18,
      icon24Hour19, icon24Hour20, icon24Hour21, icon24Hour22, icon24Hour23, icon24Hour24};
  for (std::size_t i = 0; i < shown.hourly.size(); ++i) {
    const HourlyForecastColumn& column = shown.hourly[i];
    if (auto label = hourTemps[i].lock()) label->setText(column.temperature);
    if (auto label = hourTimes[i].lock()) label->setText(column.time);
    setImage(hourIcons[i], column.iconName);
  }
}

void MainUIViewController::writeCityRow(const WeatherPresentation& shown,
                                        const RefreshPlace& place) {
  if (!showsDeviceLocation_) {
    db().updateCity(weatherId, cityValuesFor(shown, place, /*deviceRow=*/false, false));
    return;
  }
  // The device's place has its own row, found by its flag (not by its id): a city saved
  // before the first answer may well hold id 1.
  auto deviceRow = db().deviceLocationRowId();
  if (!deviceRow.ok()) return;
  const bool granted = location::isAuthorized(locationManager->authorizationStatus());
  const CityValues values = cityValuesFor(shown, place, /*deviceRow=*/true, granted);
  if (*deviceRow) {
    db().updateCity(**deviceRow, values);
  } else {
    db().insertCity(values);
  }
}

// ---- Air quality --------------------------------------------------------------------------

void MainUIViewController::InitAirQuality(const Result<std::string>& answer,
                                          const RequestContext& request) {
  if (!isCurrentRequest(request)) return;
  if (!answer.ok()) {
    Console::print(failureLine("InitAirQuality", answer.error()));
    requestAirQuality2(request.latitude, request.longitude);
    return;
  }
  const std::string decrypted = PublicFunction::decryptResponse(*answer);
  Console::print(decryptLine("InitAirQuality", !decrypted.empty()));
  if (decrypted.empty()) {
    requestAirQuality2(request.latitude, request.longitude);
    return;
  }
  const json::Value document = json::parse(decrypted);
  Console::print("InitAirQuality success");
  const AirQualityReading reading = readFirstAirQuality(document);
  switch (firstSourceOutcome(reading)) {
    case FirstSourceOutcome::askSecondSource:
      requestAirQuality2(request.latitude, request.longitude);
      return;
    case FirstSourceOutcome::askSecondAndStop:
      requestAirQuality2(request.latitude, request.longitude);
      stopSpinner();
      return;
    case FirstSourceOutcome::show:
      fillAirQuality(reading, reading.index);
      stopSpinner();
      return;
  }
}

void MainUIViewController::InitAirQuality2(const Result<std::string>& answer,
                                           const RequestContext& request) {
  if (!isCurrentRequest(request)) return;
  if (!answer.ok()) {
    Console::print(failureLine("InitAirQuality2", answer.error()));
    return;
  }
  const std::string decrypted = PublicFunction::decryptResponse(*answer);
  Console::print(decryptLine("InitAirQuality2", !decrypted.empty()));
  if (decrypted.empty()) {
    stopSpinner();
    return;
  }
  const json::Value document = json::parse(decrypted);
  Console::print("InitAirQuality2 success");
  const AirQualityReading reading = readSecondAirQuality(document);
  fillAirQuality(reading, loweredSecondSourceIndex(reading.index, airQualityDraw_()));
  stopSpinner();
}

void MainUIViewController::fillAirQuality(const AirQualityReading& reading, std::int64_t index) {
  if (auto label = labelAQI.lock()) label->setText(airQualityTitle(index));
  if (auto label = labelAQI3.lock()) label->setText(shared::integerText(index));
  if (auto label = labelAQI2.lock()) label->setText(pollutantText(reading));
  auto indicator = labelAQIIndicator.lock();
  auto scale = viewAQIDescription.lock();
  if (indicator && scale) {
    ui::Rect frame = indicator->frame();
    frame.origin.x =
        scaleIndicatorX(scale->frame().x(), scale->frame().width(), kAirQualityScaleMaximum,
                        static_cast<double>(index), frame.width());
    indicator->setFrame(frame);
  }
}

}  // namespace corvane::app
