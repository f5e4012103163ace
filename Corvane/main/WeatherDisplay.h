#pragma once

#include <cstdint>
#include <memory>

#include "Corvane/main/AirQualityPresentation.h"
#include "Corvane/main/MainOutlets.h"
#include "Corvane/main/WeatherFormat.h"
#include "Corvane/main/WeatherPresentation.h"

namespace corvane::app {

// Puts the weather on the main screen: a weather answer's presentation, an air-quality
// reading, the time of the refresh, the last snapshot from the app group, and the header's
// spinner. Reads back the location title, which a refresh stores with its place. Works out
// nothing itself (WeatherPresentation and AirQualityPresentation do) and skips an outlet the
// scene did not connect.
//
// Holds the screen's outlets weakly; once the screen is gone every call does nothing. Owned
// by the main screen through a shared_ptr. Main thread.
class WeatherDisplay {
 public:
  WeatherDisplay(std::weak_ptr<MainOutlets> outlets, bool isPad)
      : outlets_(std::move(outlets)), isPad_(isPad) {}

  void showUnit(UnitSystem unit);
  void showWeather(const WeatherPresentation& shown);
  void showAirQuality(const AirQualityReading& reading, std::int64_t index);
  // "yyyy-MM-dd HH:mm" of `now` (seconds since 1970) in China Standard Time.
  void showRefreshTime(double now);
  // The app-group snapshot: an absent value shows as "", the icon as "blank" and the unit as
  // Celsius unless it is exactly "imperial".
  void showCachedWeather();

  // The point of a refresh with the title and subtitle shown at this moment.
  RefreshPlace shownPlace(double latitude, double longitude) const;

  void startSpinner() const;
  void stopSpinner() const;

 private:
  std::weak_ptr<MainOutlets> outlets_;
  bool isPad_;
};

}  // namespace corvane::app
