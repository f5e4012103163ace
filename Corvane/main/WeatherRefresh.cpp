/*
 * Drives a refresh from request to screen. It asks the service for weather and air quality at the
 * current point and decrypts each answer through decrypt_. It then hands the results to the
 * display, the app-group snapshot, the widgets, the saved-cities table, the watch and the live
 * activity. Each request carries a RequestContext with the shown place's weatherId and a serial
 * from its NewestRequests. Answers are checked against both before and after decryption, so a
 * reply for another place or an older request is dropped. Air quality falls back to a second
 * source.
 */
#include "Corvane/main/WeatherRefresh.h"

#include <random>

#include "Corvane/foundation/GlobalConfig.h"
#include "Corvane/foundation/PublicFunction.h"
#include "Corvane/foundation/SettingUtility.h"
#include "Corvane/main/MainScreenEnvironment.h"
#include "Corvane/shell/ChartDataReceiver.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"
#include "platform/widgets/WidgetCenter.h"

namespace corvane::app {

using foundation::Console;
using foundation::Result;

using shared::ServiceStep;

std::shared_ptr<WeatherRefresh> WeatherRefresh::make(Dependencies dependencies) {
  // Construction goes through make: every request calls weak_from_this, which needs the object to
  // be owned by a shared_ptr.
  return std::shared_ptr<WeatherRefresh>(new WeatherRefresh(std::move(dependencies)));
}

// A missing decrypt falls back to decryptOnWorker(); every other dependency is moved in as given.
WeatherRefresh::WeatherRefresh(Dependencies dependencies)
    : service_(std::move(dependencies.service)),
      location_(std::move(dependencies.location)),
      display_(std::move(dependencies.display)),
      places_(std::move(dependencies.places)),
      watch_(std::move(dependencies.watch)),
      liveActivity_(std::move(dependencies.liveActivity)),
      airQualityDraw_(std::move(dependencies.airQualityDraw)),
      decrypt_(dependencies.decrypt ? std::move(dependencies.decrypt) : decryptOnWorker()) {
  // Without an injected draw, a generator seeded once from random_device yields a whole number
  // from 1 to 5 inclusive on each call.
  if (!airQualityDraw_) {
    airQualityDraw_ = [engine = std::mt19937(std::random_device{}())]() mutable {
      return std::uniform_int_distribution<int>(1, 5)(engine);
    };
  }
}

WeatherRefresh::RequestContext WeatherRefresh::newRequest(foundation::NewestRequests<>& requests,
                                                          RequestContext& newest, double latitude,
                                                          double longitude) {
  // Overwrites the newest context for this kind of request and returns a copy for the callback.
  // The serial from requests.begin() is what isNewest compares later.
  newest = RequestContext{location_->weatherId(), latitude, longitude, requests.begin()};
  return newest;
}

bool WeatherRefresh::isCurrentAirQuality(const RequestContext& request) const {
  // An air-quality answer counts only while the same place is shown and no later air-quality
  // request has started.
  return request.weatherId == location_->weatherId() &&
         airQualityRequests_.isNewest(request.serial);
}

// ---- Requests -----------------------------------------------------------------------------

void WeatherRefresh::requestToken() {
  service_->requestToken();
}

void WeatherRefresh::requestWeather() {
  const double latitude = location_->currentLocation.latitude;
  const double longitude = location_->currentLocation.longitude;
  // A point the client rejects starts nothing, not even the spinner.
  if (!WeatherServiceClient::isUsablePoint(latitude, longitude)) return;
  display_->startSpinner();
  std::weak_ptr<WeatherRefresh> weak = weak_from_this();
  const RequestContext request = newRequest(weatherRequests_, newestWeather_, latitude, longitude);
  service_->requestWeather(latitude, longitude, [weak, request](Result<std::string> answer) {
    if (auto self = weak.lock()) self->InitWeatherState(answer, request);
  });
  // Air quality is requested alongside the weather with its own serial, so either answer may
  // arrive first.
  requestAirQuality(latitude, longitude);
}

void WeatherRefresh::requestAirQuality(double latitude, double longitude) {
  display_->startSpinner();
  std::weak_ptr<WeatherRefresh> weak = weak_from_this();
  const RequestContext request =
      newRequest(airQualityRequests_, newestAirQuality_, latitude, longitude);
  service_->requestAirQuality(latitude, longitude, [weak, request](Result<std::string> answer) {
    if (auto self = weak.lock()) self->InitAirQuality(answer, request);
  });
}

void WeatherRefresh::requestAirQuality2(double latitude, double longitude) {
  // Takes a new air-quality serial, so any first-source answer still in flight is dropped when it
  // arrives.
  askSecondSource(newRequest(airQualityRequests_, newestAirQuality_, latitude, longitude));
}

void WeatherRefresh::askSecondSource(const RequestContext& request) {
  // A fallback from the first source reuses that request's context, so its serial stays current.
  display_->startSpinner();
  std::weak_ptr<WeatherRefresh> weak = weak_from_this();
  service_->requestAirQuality2(request.latitude, request.longitude,
                               [weak, request](Result<std::string> answer) {
                                 if (auto self = weak.lock())
                                   self->InitAirQuality2(answer, request);
                               });
}

void WeatherRefresh::decryptThen(std::string answer, const RequestContext& request,
                                 void (WeatherRefresh::*next)(const std::string&,
                                                              const RequestContext&)) {
  std::weak_ptr<WeatherRefresh> weak = weak_from_this();
  // `next` runs on this object only if the object is still alive when the clear text comes back.
  decrypt_(std::move(answer), [weak, request, next](std::string clear) {
    if (auto self = weak.lock()) ((*self).*next)(clear, request);
  });
}

// ---- Weather answer -----------------------------------------------------------------------

bool WeatherRefresh::dropsWeather(const RequestContext& request) const {
  if (request.weatherId != location_->weatherId()) {
    Console::print("InitWeatherState dropped: the shown place changed");
    return true;
  }
  // An older request answered last would put its older weather over the newer one's.
  if (!weatherRequests_.isNewest(request.serial)) {
    Console::print("InitWeatherState dropped: a newer request was made");
    return true;
  }
  return false;
}

void WeatherRefresh::InitWeatherState(const Result<std::string>& answer,
                                      const RequestContext& request) {
  if (!service_->session().accepted(ServiceStep::weather, answer)) return;
  if (dropsWeather(request)) return;
  decryptThen(*answer, request, &WeatherRefresh::weatherDecrypted);
}

void WeatherRefresh::weatherDecrypted(const std::string& clear, const RequestContext& request) {
  // Checked again because decryption is asynchronous, so the place or the newest serial may have
  // changed since InitWeatherState.
  if (dropsWeather(request)) return;  // another place may have been made current meanwhile
  if (!service_->session().decrypted(ServiceStep::weather, clear)) return;
  // The unit is read from the setting when decryption finishes, not when the request left.
  const UnitSystem unit = unitSystemForSetting(SettingUtility().temperature);
  // Zeros made up from a document without current weather would be shown and stored.
  auto weather = service_->session().weather(clear, unit);
  if (!weather) return;
  Console::print("InitWeatherState success");
  forecastsAllData_ = weather->document;

  display_->showUnit(unit);
  PresentationTexts texts{GlobalConfig::beaufortNames(), GlobalConfig::captionPressure()};
  const WeatherPresentation shown =
      presentWeather(weather->record, unit, PublicFunction::currentLanguageCode(), texts);
  // The days are moved out of the record only after presentWeather has read them.
  forecasts10days_ = std::move(weather->record.days);
  display_->showWeather(shown);

  // The place pairs the request's coordinates with the titles shown now. It is reused for the
  // chart, the snapshot, the city row and the live activity.
  const RefreshPlace place = display_->shownPlace(request.latitude, request.longitude);
  ChartDataReceiver::prepare(*forecastsAllData_, place.title);
  snapshotFor(shown, place).save();
  // The widgets read their unit and place from the snapshot: ask them again now that it holds
  // this answer's, not only when the request left (they would keep the old ones for hours).
  if (MainScreenEnvironment::systemVersion().isAtLeast(14, 0)) {
    widgets::WidgetCenter::shared().reloadAllTimelines();
  }
  writeCityRow(shown, place);
  display_->showRefreshTime(foundation::MainLoop::main().now());
  display_->stopSpinner();
  watch_->updateWatchData();
  if (MainScreenEnvironment::systemVersion().isAtLeast(16, 1)) {
    // On system 16.1 and later, the same state both starts an activity and updates the ones
    // already running.
    const LiveActivityControl::ContentState state = contentStateFor(shown, place);
    liveActivity_->startLiveActivity(state);
    liveActivity_->updateLiveActivities(state);
  }
}

void WeatherRefresh::writeCityRow(const WeatherPresentation& shown, const RefreshPlace& place) {
  DatabaseUtility& db = places_->db();
  // A saved city other than the device's place updates its row by the shown weatherId, without
  // location detail.
  if (!location_->showsDeviceLocation()) {
    db.updateCity(location_->weatherId(),
                  cityValuesFor(shown, place, /*deviceRow=*/false, /*showDetail=*/false));
    return;
  }
  // The device's place has its own row, found by its flag (not by its id): a city saved
  // before the first answer may well hold id 1.
  auto deviceRow = db.deviceLocationRowId();
  // A failed lookup writes nothing. An empty result inserts a new device row instead of updating
  // one.
  if (!deviceRow.ok()) return;
  const CityValues values =
      cityValuesFor(shown, place, /*deviceRow=*/true, location_->isAuthorized());
  if (*deviceRow) {
    db.updateCity(**deviceRow, values);
  } else {
    db.insertCity(values);
  }
}

// ---- Air quality --------------------------------------------------------------------------

void WeatherRefresh::InitAirQuality(const Result<std::string>& answer,
                                    const RequestContext& request) {
  // A stale answer is dropped before it is checked, so it never triggers a fallback.
  if (!isCurrentAirQuality(request)) return;
  if (!service_->session().accepted(ServiceStep::airQuality, answer)) {
    // A rejected first-source answer goes to the second source with the same context.
    askSecondSource(request);
    return;
  }
  decryptThen(*answer, request, &WeatherRefresh::airQualityDecrypted);
}

void WeatherRefresh::airQualityDecrypted(const std::string& clear, const RequestContext& request) {
  if (!isCurrentAirQuality(request)) return;
  if (!service_->session().decrypted(ServiceStep::airQuality, clear)) {
    askSecondSource(request);
    return;
  }
  // As an answer that does not decrypt: zeros read from it would be shown as a reading.
  const auto reading = service_->session().airQuality(ServiceStep::airQuality, clear);
  if (!reading) {
    askSecondSource(request);
    return;
  }
  Console::print("InitAirQuality success");
  // askSecondSource leaves the spinner to the second source's handling. askSecondAndStop also
  // stops it here. show displays the first reading with its own index.
  switch (firstSourceOutcome(*reading)) {
    case FirstSourceOutcome::askSecondSource:
      askSecondSource(request);
      return;
    case FirstSourceOutcome::askSecondAndStop:
      askSecondSource(request);
      display_->stopSpinner();
      return;
    case FirstSourceOutcome::show:
      display_->showAirQuality(*reading, reading->index);
      display_->stopSpinner();
      return;
  }
}

void WeatherRefresh::InitAirQuality2(const Result<std::string>& answer,
                                     const RequestContext& request) {
  if (!isCurrentAirQuality(request)) return;
  // A rejected second answer returns at once; no further source is asked.
  if (!service_->session().accepted(ServiceStep::airQualityFallback, answer)) return;
  decryptThen(*answer, request, &WeatherRefresh::secondAirQualityDecrypted);
}

void WeatherRefresh::secondAirQualityDecrypted(const std::string& clear,
                                               const RequestContext& request) {
  if (!isCurrentAirQuality(request)) return;
  if (!service_->session().decrypted(ServiceStep::airQualityFallback, clear)) {
    display_->stopSpinner();
    return;
  }
  const auto reading = service_->session().airQuality(ServiceStep::airQualityFallback, clear);
  if (!reading) {
    display_->stopSpinner();
    return;
  }
  Console::print("InitAirQuality2 success");
  // The shown index is the second source's index, passed with one draw from airQualityDraw_ to
  // loweredSecondSourceIndex. First-source readings never go through this.
  display_->showAirQuality(*reading, loweredSecondSourceIndex(reading->index, airQualityDraw_()));
  display_->stopSpinner();
}

}  // namespace corvane::app
