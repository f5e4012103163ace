#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Corvane/main/MainOutlets.h"
#include "Corvane/main/SavedPlaces.h"
#include "Corvane/main/WeatherServiceClient.h"
#include "platform/json/Value.h"
#include "platform/location/LocationManager.h"

namespace corvane::app {

// Where the main screen's point comes from: the device (the location manager, the service's
// IP lookup, reverse geocoding for the title) or the current saved city. On every appearance
// it reads the current row again and decides; it is the location manager's delegate while
// the device's place is shown.
//
// The place shown is the device's when no row is current or the current row is the one
// flagged as the device's; any other current row is a city the user chose, whose point and
// title never move. An IP answer or an address that comes back for an earlier place does not
// change the place shown now.
//
// Owned by the main screen through a shared_ptr; the location manager, delayed work and
// pending answers hold it weakly. Writes the title labels through the screen's outlets,
// which it holds weakly. Main thread.
class MainScreenLocation : public location::LocationManagerDelegate,
                           public std::enable_shared_from_this<MainScreenLocation> {
 public:
  // What location handling asks of the rest of the screen.
  struct Hooks {
    std::function<void()> requestWeather;     // for currentLocation
    std::function<void()> showCachedWeather;  // queued on every appearance
  };
  struct Dependencies {
    std::shared_ptr<WeatherServiceClient> service;
    std::shared_ptr<SavedPlaces> places;
    std::shared_ptr<location::LocationManager> locationManager;
    std::weak_ptr<MainOutlets> outlets;
    bool isPad = false;
    Hooks hooks;
  };
  static std::shared_ptr<MainScreenLocation> make(Dependencies dependencies);

  // The point of every weather and air-quality request; latitude 0, longitude 0 at first.
  location::LocationCoordinate2D currentLocation;
  // The id of the current saved row, read on every appearance; 0 when none is current.
  std::int64_t weatherId() const { return weatherId_; }
  bool showsDeviceLocation() const { return showsDeviceLocation_; }
  bool isAuthorized() const;
  const std::shared_ptr<location::LocationManager>& locationManager() const {
    return locationManager_;
  }

  // Reads the current row, sets up the location manager or takes the row's point and title,
  // and queues the cached weather for the next turn.
  void setupLocation();
  void setupLocationManager();
  // The title of the device's place: reverse geocoded with access, else from an IP lookup
  // (which moves the point too). A chosen city's title comes from its row: nothing here.
  void updateLocationTitle();
  // IP lookup. With `refreshWeatherAfter`, the answer's point is refreshed like an
  // appearance's (weather, then title); without, its title is looked up.
  void requestIPLocation(bool refreshWeatherAfter);
  void handleIPLocation(const foundation::Result<json::Value>& answer, bool refreshWeatherAfter,
                        std::int64_t requestedForWeatherId);

  void locationManagerDidChangeAuthorization(location::LocationManager& manager) override;
  void didUpdateLocations(location::LocationManager& manager,
                          const std::vector<location::Location>& locations) override;

 private:
  explicit MainScreenLocation(Dependencies dependencies);
  void refreshPlace();
  void reverseGeocodeTitle(double latitude, double longitude);

  std::shared_ptr<WeatherServiceClient> service_;
  std::shared_ptr<SavedPlaces> places_;
  std::shared_ptr<location::LocationManager> locationManager_;
  std::weak_ptr<MainOutlets> outlets_;
  bool isPad_;
  Hooks hooks_;
  std::int64_t weatherId_ = 0;
  bool showsDeviceLocation_ = true;
};

}  // namespace corvane::app
