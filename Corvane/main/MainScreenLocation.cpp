#include "Corvane/main/MainScreenLocation.h"

#include <algorithm>
#include <string>

#include "Corvane/foundation/LocationTransform.h"
#include "Corvane/foundation/PublicFunction.h"
#include "Corvane/foundation/ReverseGeocoding.h"
#include "CorvaneShared/LanguageCode.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"
#include "platform/location/Coordinate.h"
#include "platform/location/Geocoder.h"

namespace corvane::app {

using foundation::Console;
using foundation::MainLoop;

namespace {

constexpr double kGrantedRefreshDelaySeconds = 2.0;
constexpr double kIPLookupDelaySeconds = 1.0;

}  // namespace

std::shared_ptr<MainScreenLocation> MainScreenLocation::make(Dependencies dependencies) {
  return std::shared_ptr<MainScreenLocation>(new MainScreenLocation(std::move(dependencies)));
}

MainScreenLocation::MainScreenLocation(Dependencies dependencies)
    : service_(std::move(dependencies.service)),
      places_(std::move(dependencies.places)),
      locationManager_(std::move(dependencies.locationManager)),
      outlets_(std::move(dependencies.outlets)),
      isPad_(dependencies.isPad),
      hooks_(std::move(dependencies.hooks)) {}

bool MainScreenLocation::isAuthorized() const {
  return location::isAuthorized(locationManager_->authorizationStatus());
}

void MainScreenLocation::setupLocation() {
  DatabaseUtility& db = places_->db();
  weatherId_ = db.currentCityId();
  auto deviceRow = db.deviceLocationRowId();
  const std::optional<std::int64_t> deviceRowId = deviceRow.ok() ? *deviceRow : std::nullopt;
  // The device's place is shown when no row is current or the current row is the one
  // flagged as the device's; any other current row is a city the user chose. (Telling them
  // apart by row id would take a city saved first for the device's row.)
  showsDeviceLocation_ = weatherId_ == 0 || (deviceRowId && *deviceRowId == weatherId_);
  if (showsDeviceLocation_) setupLocationManager();
  if (weatherId_ >= 1) {
    const json::Value row = db.cityRow(weatherId_);
    // A row whose coordinates cannot be read, or are no place on the globe, leaves the point
    // and the title as they were.
    const location::LocationCoordinate2D stored{row["latitude"].asDouble(),
                                                row["longitude"].asDouble()};
    if (row["latitude"].isNumber() && row["longitude"].isNumber() && location::isValid(stored)) {
      currentLocation = stored;
      const std::string city = row["location_city"].asText();
      const std::string country = row["location_country"].asText();
      if (auto outlets = outlets_.lock()) {
        if (auto label = outlets->labelCurrentLocation.lock()) {
          label->setText(city);
          PublicFunction::applyLabelFont(*label, city, isPad_ ? 26 : 13);
        }
        if (auto label = outlets->labelCurrentLocationSubtitle.lock()) {
          label->setText(country.empty() ? city : country);
          // Both fonts follow the city's text, so a Chinese city gives both the Chinese font.
          PublicFunction::applyLabelFont(*label, city, isPad_ ? 24 : 12);
        }
      }
    }
  }
  MainLoop::main().async([show = hooks_.showCachedWeather] {
    if (show) show();
  });
}

void MainScreenLocation::setupLocationManager() {
  locationManager_->setDelegate(
      std::weak_ptr<location::LocationManagerDelegate>(shared_from_this()));
  locationManager_->setDesiredAccuracy(location::kLocationAccuracyBestForNavigation);
  locationManager_->setDistanceFilter(1.0);
  if (isAuthorized()) {
    locationManager_->startUpdatingLocation();
  } else {
    locationManager_->requestWhenInUseAuthorization();
  }
}

void MainScreenLocation::locationManagerDidChangeAuthorization(location::LocationManager& manager) {
  const auto status = manager.authorizationStatus();
  Console::print("locationManagerDidChangeAuthorization " +
                 std::string(location::toString(status)));
  std::weak_ptr<MainScreenLocation> weak = weak_from_this();
  if (location::isAuthorized(status)) {
    MainLoop::main().asyncAfter(kGrantedRefreshDelaySeconds, [weak] {
      if (auto self = weak.lock()) self->refreshPlace();
    });
    return;
  }
  // Without access the IP lookup stands in for the device's position; a chosen city keeps
  // its own point.
  if (!showsDeviceLocation_) return;
  MainLoop::main().asyncAfter(kIPLookupDelaySeconds, [weak] {
    if (auto self = weak.lock()) self->requestIPLocation(true);
  });
}

void MainScreenLocation::didUpdateLocations(location::LocationManager& manager,
                                            const std::vector<location::Location>& locations) {
  if (!location::isAuthorized(manager.authorizationStatus()) || !showsDeviceLocation_) return;
  // The newest fix that is a place on the globe; a report of anything else is refused.
  auto newest = std::find_if(locations.rbegin(), locations.rend(), [](const auto& reported) {
    return location::isValid(reported.coordinate);
  });
  if (newest == locations.rend()) return;
  const location::LocationCoordinate2D fix = newest->coordinate;
  currentLocation = fix;
  if (PublicFunction::currentLanguageCode() == "zhcn" &&
      LocationTransform::isInsideChinaBox(fix.latitude, fix.longitude)) {
    const auto delta = LocationTransform::delta(fix.latitude, fix.longitude);
    currentLocation = {fix.latitude + delta.latitude, fix.longitude + delta.longitude};
  }
}

void MainScreenLocation::refreshPlace() {
  if (hooks_.requestWeather) hooks_.requestWeather();
  updateLocationTitle();
}

void MainScreenLocation::updateLocationTitle() {
  if (!showsDeviceLocation_) return;  // a chosen city's title comes from its row
  if (!isAuthorized()) {
    requestIPLocation(false);
    return;
  }
  reverseGeocodeTitle(currentLocation.latitude, currentLocation.longitude);
}

void MainScreenLocation::requestIPLocation(bool refreshWeatherAfter) {
  if (auto outlets = outlets_.lock()) outlets->startSpinner();
  std::weak_ptr<MainScreenLocation> weak = weak_from_this();
  const std::int64_t requestedFor = weatherId_;
  service_->requestIPLocation(
      [weak, refreshWeatherAfter, requestedFor](foundation::Result<json::Value> answer) {
        if (auto self = weak.lock())
          self->handleIPLocation(answer, refreshWeatherAfter, requestedFor);
      });
}

void MainScreenLocation::handleIPLocation(const foundation::Result<json::Value>& answer,
                                          bool refreshWeatherAfter,
                                          std::int64_t requestedForWeatherId) {
  if (!answer.ok()) {
    Console::print(failureLine("requestIPLocation", answer.error()));
    return;
  }
  // The IP point stands in for the device's position only: it never moves a chosen city,
  // nor a place other than the one it was asked for.
  const double latitude = (*answer)["lat"].asDouble();
  const double longitude = (*answer)["lon"].asDouble();
  if (!location::isValid({latitude, longitude})) {
    // Stored as the device's position, it would be asked about and saved as a place.
    Console::print("requestIPLocation failure: the answer is no place on the globe");
    return;
  }
  if (showsDeviceLocation_ && requestedForWeatherId == weatherId_) {
    currentLocation = {latitude, longitude};
    if (refreshWeatherAfter) {
      refreshPlace();
    } else {
      reverseGeocodeTitle(latitude, longitude);
    }
  }
  if (auto outlets = outlets_.lock()) outlets->stopSpinner();
}

void MainScreenLocation::reverseGeocodeTitle(double latitude, double longitude) {
  auto lookup = ReverseGeocoding::make();
  lookup->lat = latitude;
  lookup->lng = longitude;
  std::weak_ptr<MainScreenLocation> weak = weak_from_this();
  const std::int64_t requestedFor = weatherId_;
  // The geocoder is held by this call only, not by the lookup the answer captures: a lookup
  // that owned its geocoder while the geocoder held the answer would keep both alive for as
  // long as no answer came.
  location::Geocoder::make()->reverseGeocode(
      latitude, longitude, shared::preferredLocalization(),
      [weak, lookup, requestedFor](std::optional<std::vector<location::Placemark>> placemarks,
                                   std::optional<foundation::Error> error) {
        auto self = weak.lock();
        // A late address for an earlier place does not rename the place shown now.
        if (!self || requestedFor != self->weatherId_ || !self->showsDeviceLocation_) return;
        auto outlets = self->outlets_.lock();
        if (!outlets) return;
        auto title = outlets->labelCurrentLocation.lock();
        auto subtitle = outlets->labelCurrentLocationSubtitle.lock();
        if (!title || !subtitle) return;
        lookup->fillLocationLabels(placemarks, error, *title, *subtitle);
      });
}

}  // namespace corvane::app
