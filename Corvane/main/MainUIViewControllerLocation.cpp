// Where the main screen's point comes from: the device (location manager, IP lookup, reverse
// geocoding) or the current saved city.

#include "Corvane/foundation/LocationTransform.h"
#include "Corvane/foundation/PublicFunction.h"
#include "Corvane/foundation/ReverseGeocoding.h"
#include "Corvane/main/MainUIViewController.h"
#include "CorvaneShared/LanguageCode.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"
#include "platform/location/Geocoder.h"

namespace corvane::app {

using foundation::Console;
using foundation::MainLoop;

namespace {

constexpr double kGrantedRefreshDelaySeconds = 2.0;
constexpr double kIPLookupDelaySeconds = 1.0;

}  // namespace

void MainUIViewController::setupLocation() {
  weatherId = db().currentCityId();
  auto deviceRow = db().deviceLocationRowId();
  deviceRowId_ = deviceRow.ok() ? *deviceRow : std::nullopt;
  // The device's place is shown when no row is current or the current row is the one
  // flagged as the device's; any other current row is a city the user chose. (Telling them
  // apart by row id would take a city saved first for the device's row.)
  showsDeviceLocation_ = weatherId == 0 || (deviceRowId_ && *deviceRowId_ == weatherId);
  if (showsDeviceLocation_) setupLocationManager();
  if (weatherId >= 1) {
    const json::Value row = db().cityRow(weatherId);
    // A row whose coordinates cannot be read leaves the point and the title as they were.
    if (row["latitude"].isNumber() && row["longitude"].isNumber()) {
      currentLocation = {row["latitude"].asDouble(), row["longitude"].asDouble()};
      const std::string city = row["location_city"].asText();
      const std::string country = row["location_country"].asText();
      if (auto label = labelCurrentLocation.lock()) {
        label->setText(city);
        PublicFunction::applyLabelFont(*label, city, isPad ? 26 : 13);
      }
      if (auto label = labelCurrentLocationSubtitle.lock()) {
        label->setText(country.empty() ? city : country);
        // Both fonts follow the city's text, so a Chinese city gives both the Chinese font.
        PublicFunction::applyLabelFont(*label, city, isPad ? 24 : 12);
      }
    }
  }
  auto weak = weakSelf();
  MainLoop::main().async([weak] {
    if (auto self = weak.lock()) self->showCachedWeather();
  });
}

void MainUIViewController::setupLocationManager() {
  auto self = std::static_pointer_cast<MainUIViewController>(shared_from_this());
  locationManager->setDelegate(std::weak_ptr<location::LocationManagerDelegate>(self));
  locationManager->setDesiredAccuracy(location::kLocationAccuracyBestForNavigation);
  locationManager->setDistanceFilter(1.0);
  if (location::isAuthorized(locationManager->authorizationStatus())) {
    locationManager->startUpdatingLocation();
  } else {
    locationManager->requestWhenInUseAuthorization();
  }
}

void MainUIViewController::locationManagerDidChangeAuthorization(
    location::LocationManager& manager) {
  const auto status = manager.authorizationStatus();
  Console::print("locationManagerDidChangeAuthorization " +
                 std::string(location::toString(status)));
  auto weak = weakSelf();
  if (location::isAuthorized(status)) {
    MainLoop::main().asyncAfter(kGrantedRefreshDelaySeconds, [weak] {
      if (auto self = weak.lock()) self->InitWeatherData();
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

void MainUIViewController::didUpdateLocations(location::LocationManager& manager,
                                              const std::vector<location::Location>& locations) {
  if (!location::isAuthorized(manager.authorizationStatus()) || !showsDeviceLocation_) return;
  if (locations.empty()) return;
  const location::LocationCoordinate2D fix = locations.back().coordinate;
  currentLocation = fix;
  if (PublicFunction::currentLanguageCode() == "zhcn" &&
      LocationTransform::isInsideChinaBox(fix.latitude, fix.longitude)) {
    const auto delta = LocationTransform::delta(fix.latitude, fix.longitude);
    currentLocation = {fix.latitude + delta.latitude, fix.longitude + delta.longitude};
  }
}

void MainUIViewController::updateLocationTitle() {
  if (!showsDeviceLocation_) return;  // a chosen city's title comes from its row
  if (!location::isAuthorized(locationManager->authorizationStatus())) {
    requestIPLocation(false);
    return;
  }
  reverseGeocodeTitle(currentLocation.latitude, currentLocation.longitude);
}

void MainUIViewController::reverseGeocodeTitle(double latitude, double longitude) {
  auto lookup = ReverseGeocoding::make();
  lookup->lat = latitude;
  lookup->lng = longitude;
  auto weak = weakSelf();
  const std::int64_t requestedFor = weatherId;
  // The geocoder is held by this call only, not by the lookup the answer captures: a lookup
  // that owned its geocoder while the geocoder held the answer would keep both alive for as
  // long as no answer came.
  location::Geocoder::make()->reverseGeocode(
      latitude, longitude, shared::preferredLocalization(),
      [weak, lookup, requestedFor](std::optional<std::vector<location::Placemark>> placemarks,
                                   std::optional<foundation::Error> error) {
        auto self = weak.lock();
        // A late address for an earlier place does not rename the place shown now.
        if (!self || requestedFor != self->weatherId || !self->showsDeviceLocation_) return;
        auto title = self->labelCurrentLocation.lock();
        auto subtitle = self->labelCurrentLocationSubtitle.lock();
        if (!title || !subtitle) return;
        lookup->fillLocationLabels(placemarks, error, *title, *subtitle);
      });
}

}  // namespace corvane::app
