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

// Builds a log line, e.g. ("InitAirQuality", false) gives "InitAirQuality decrypt:false".
std::string decryptLine(std::string_view handler, bool decrypted) {
  return std::string(handler) + " decrypt:" + (decrypted ? "true" : "false");
}

}  // namespace

// Each request records the place id and point as they were when it was sent. Answers can then be
// checked against the place shown now and can use the point that was asked for.
MainUIViewController::RequestContext MainUIViewController::contextFor(double latitude,
                                                                      double longitude) const {
  return RequestContext{weatherId, latitude, longitude};
}

// Only the place id is compared. A new point for the same id, such as a device fix that moved,
// still counts as current.
bool MainUIViewController::isCurrentRequest(const RequestContext& request) const {
  return request.weatherId == weatherId;
}

void MainUIViewController::requestToken() {
  service_->requestToken();
}

// Asks for weather and the title together. Both read currentLocation at this moment.
void MainUIViewController::InitWeatherData() {
  requestWeather();
  updateLocationTitle();
}

void MainUIViewController::requestWeather() {
  const double latitude = currentLocation.latitude;
  const double longitude = currentLocation.longitude;
  // An unusable point starts nothing: no spinner and no air-quality request either.
  if (!WeatherServiceClient::isUsablePoint(latitude, longitude)) return;
  startSpinner();
  auto weak = weakSelf();
  const RequestContext request = contextFor(latitude, longitude);
  service_->requestWeather(latitude, longitude, [weak, request](Result<std::string> answer) {
    if (auto self = weak.lock()) self->InitWeatherState(answer, request);
  });
  // Air quality goes out right after, with the same point, and the two answers arrive
  // independently. Each handler stops the spinner on its own paths.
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

// Only the first source's handler calls this, when that source fails, decrypts to nothing or asks
// for a second opinion.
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
  // The place id is captured so handleIPLocation can ignore an answer that arrives after the shown
  // place changed.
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
  // A failed lookup is only logged.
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
    // True does a full refresh. False only re-titles. Calling updateLocationTitle here without
    // access would call requestIPLocation(false) again, so the false path geocodes the point
    // directly.
    if (refreshWeatherAfter) {
      requestWeather();
      updateLocationTitle();
    } else {
      reverseGeocodeTitle(latitude, longitude);
    }
  }
  stopSpinner();
}

// Plays a medium haptic and saves the opposite temperature setting, then asks for weather again so
// the new unit shows. reloadWidgets repeats the 14.0 check itself.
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
  // The staleness check runs after the failure check, so a failed answer is logged even for a
  // place no longer shown.
  if (!isCurrentRequest(request)) {
    Console::print("InitWeatherState dropped: the shown place changed");
    return;
  }
  const std::string decrypted = PublicFunction::decryptResponse(*answer);
  Console::print(decryptLine("InitWeatherState", !decrypted.empty()));
  // An empty result means decryption failed, and nothing on screen or on disk changes.
  if (decrypted.empty()) return;
  auto document = parseWeatherDocument(decrypted);
  if (!document) {
    // Zeros shown and stored as a refresh would be a failure passed off as weather.
    Console::print("InitWeatherState failure: the answer is not a weather document");
    return;
  }
  Console::print("InitWeatherState success");
  // forecastsAllData changes only once the answer has parsed as a weather document.
  forecastsAllData = *document;

  // A fresh SettingUtility is read here, so a unit toggled just before this answer is honoured.
  const UnitSystem unit = unitSystemForSetting(SettingUtility().temperature);
  setButtonImage(btnTempUnit, unitIconName(unit));
  PresentationTexts texts{GlobalConfig::beaufortNames(), GlobalConfig::captionPressure()};
  const WeatherPresentation shown =
      presentWeather(*document, unit, PublicFunction::currentLanguageCode(), texts);
  forecasts10days = (*document)["fcstdaily10short"]["forecasts"];
  applyWeather(shown);

  // The point comes from the request, but the title and subtitle are whatever the labels show now.
  // A reverse geocode still in flight means the old title gets stored.
  const RefreshPlace place = placeFor(request);
  // The city row is written before updateWatchData, which reads all rows, so the watch gets this
  // refresh's values.
  snapshotFor(shown, place).save();
  writeCityRow(shown, place);
  if (auto label = labelLongTime.lock()) {
    // The refresh time always uses this fixed format, zh_Hans locale, Asia/Shanghai time zone and
    // the Gregorian calendar, whatever the device settings.
    foundation::DateFormatter formatter("yyyy-MM-dd HH:mm", "zh_Hans", "Asia/Shanghai");
    formatter.setCalendarIdentifier("gregorian");
    label->setText(formatter.string(foundation::MainLoop::main().now()));
  }
  stopSpinner();
  updateWatchData();
  // The live activity is started and then updated with the same state, only on 16.1 and later.
  if (MainScreenEnvironment::systemVersion().isAtLeast(16, 1)) {
    const ContentState state = contentStateFor(shown, place);
    startLiveActivity(state);
    updateLiveActivities(state);
  }
}

// Coordinates come from the request, and the title and subtitle come from the labels; a gone label
// leaves its text empty.
RefreshPlace MainUIViewController::placeFor(const RequestContext& request) const {
  RefreshPlace place;
  place.latitude = request.latitude;
  place.longitude = request.longitude;
  if (auto label = labelCurrentLocation.lock()) place.title = label->text().value_or("");
  if (auto label = labelCurrentLocationSubtitle.lock()) place.subtitle = label->text().value_or("");
  return place;
}

void MainUIViewController::applyWeather(const WeatherPresentation& shown) {
  // Wind, pressure and weekday captions use 26 points on pad and 13 otherwise. The current-weather
  // label uses 46 or 26.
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
    // The UV indicator is placed on a scale whose maximum is 12, measured from the scale view's
    // left edge and width.
    frame.origin.x = scaleIndicatorX(scale->frame().x(), scale->frame().width(), 12,
                                     static_cast<double>(shown.uvIndex), frame.width());
    indicator->setFrame(frame);
  }
  if (auto label = labelRain.lock()) label->setText(shown.rain);

  if (auto view = viewSunrise.lock()) view->setHidden(false);
  const auto dates = forecastDateLabels();
  const auto temps = forecastTempLabels();
  const auto icons = forecastIcons();
  // The loop stops at the shorter of the answer and the ten rows. Extra days are ignored, and rows
  // past a short answer keep their old text and icons.
  for (std::size_t i = 0; i < shown.daily.size() && i < dates.size(); ++i) {
    const DailyForecastRow& row = shown.daily[i];
    if (auto label = dates[i].lock()) {
      label->setText(row.weekday);
      PublicFunction::applyLabelFont(*label, row.weekday, detailSize);
    }
    if (auto label = temps[i].lock()) label->setText(row.temperatures);
    setImage(icons[i], row.iconName);
  }
  const auto hourTemps = hourTempLabels();
  const auto hourTimes = hourTimeLabels();
  const auto hourImages = hourIcons();
  // The hourly loop works the same way against 24 columns. It is bounded by the temperature
  // labels, which match the time and icon lists in length.
  for (std::size_t i = 0; i < shown.hourly.size() && i < hourTemps.size(); ++i) {
    const HourlyForecastColumn& column = shown.hourly[i];
    if (auto label = hourTemps[i].lock()) label->setText(column.temperature);
    if (auto label = hourTimes[i].lock()) label->setText(column.time);
    setImage(hourImages[i], column.iconName);
  }
}

// A chosen city updates its own row, with the device flag and access both false. For the device's
// place, a failed flag lookup writes nothing, and a missing device row is inserted.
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
  // Whether location access is granted is stored with the device row.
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
  // Staleness is checked before failure here, so a stale failure does not trigger the second
  // source.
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
  // askSecondSource leaves the spinner running for the second answer to stop. askSecondAndStop
  // stops it right away. Only show fills the labels from this source.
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
  // A failed second answer is only logged.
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
  // The shown index is not the reading's own index but what loweredSecondSourceIndex returns from
  // it and a value from airQualityDraw_. The pollutant text still comes from the reading.
  fillAirQuality(reading, loweredSecondSourceIndex(reading.index, airQualityDraw_()));
  stopSpinner();
}

// The index comes in separately from the reading, so the title, number and indicator can use an
// adjusted index while the pollutant text uses the reading.
void MainUIViewController::fillAirQuality(const AirQualityReading& reading, std::int64_t index) {
  if (auto label = labelAQI.lock()) label->setText(airQualityTitle(index));
  if (auto label = labelAQI3.lock()) label->setText(shared::integerText(index));
  if (auto label = labelAQI2.lock()) label->setText(pollutantText(reading));
  auto indicator = labelAQIIndicator.lock();
  auto scale = viewAQIDescription.lock();
  if (indicator && scale) {
    ui::Rect frame = indicator->frame();
    // The indicator is placed on the air-quality scale, with kAirQualityScaleMaximum as the
    // scale's top.
    frame.origin.x =
        scaleIndicatorX(scale->frame().x(), scale->frame().width(), kAirQualityScaleMaximum,
                        static_cast<double>(index), frame.width());
    indicator->setFrame(frame);
  }
}

}  // namespace corvane::app
