#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "Corvane/foundation/AppGroupUtility.h"
#include "Corvane/foundation/DatabaseUtility.h"
#include "Corvane/main/WeatherFormat.h"
#include "CorvaneShared/CorvaneLiveActivityAttributes.h"
#include "CorvaneShared/WeatherRecord.h"

namespace corvane::app {

// One row of the ten-day list.
struct DailyForecastRow {
  std::string weekday;       // localised short weekday, "" for an unknown or missing one
  std::string temperatures;  // "min~max", rounded, no spaces
  std::string phrase;        // the day's phrase as the service wrote it
  std::string iconName;      // never empty ("blank" when nothing matches)
};

// One column of the 24-hour strip.
struct HourlyForecastColumn {
  std::string temperature;
  std::string time;  // "hh:mm a" for "en", "HH:mm" otherwise, in the device's zone and locale
  std::string phrase;
  std::string iconName;
};

// What one weather document shows, worked out without any view: the texts of the current
// conditions, the UV scale position, the ten days and the 24 hours, and the raw values that
// the saved row and the live activity keep. Plain value.
struct WeatherPresentation {
  UnitSystem unit = UnitSystem::metric;
  std::string currentWeather;    // localised phrase
  std::string iconName;          // icon of the current phrase
  std::string humidity;          // "65 %"
  std::string temperatureRange;  // "18 ~ 28"
  std::string feelslike;
  std::string seasonalImage;
  std::string wind;  // "NNE 12", or the Beaufort name for Chinese
  std::string temperature;
  std::string pressure;  // caption + " :  " + tendency
  std::string uvNumber;
  std::int64_t uvIndex = 0;
  std::string rain;  // "20 % + 0.0"
  double temperatureCurrent = 0;
  double temperatureMax = 0;
  double temperatureMin = 0;
  std::array<DailyForecastRow, 10> daily;
  std::array<HourlyForecastColumn, 24> hourly;
};

// The words the presentation needs from the bundle (looked up once by the caller, so that
// this stays a pure function of its inputs).
struct PresentationTexts {
  std::array<std::string, 13> beaufortNames;
  std::string pressureCaption;
};

// What the screen shows of a weather record in the given unit system. `languageCode` picks the
// wind wording and the hour format. Prints one console line per localised phrase (as the
// phrase lookup does).
WeatherPresentation presentWeather(const shared::WeatherRecord& record, UnitSystem unit,
                                   std::string_view languageCode, const PresentationTexts& texts);
DailyForecastRow presentDailyForecast(const shared::DayForecast& day, UnitSystem unit);
HourlyForecastColumn presentHourlyForecast(const shared::HourForecast& hour, UnitSystem unit,
                                           std::string_view languageCode);
// "hh:mm a" for "en", else "HH:mm", of integer epoch seconds in the device's zone and locale.
// Seconds beyond any representable date read as 0.
std::string hourlyTimeText(std::int64_t epochSeconds, std::string_view languageCode);

// The x of an indicator moved along a scale: the scale's x + its width × value / maximum,
// less half the indicator's own width.
double scaleIndicatorX(double scaleX, double scaleWidth, double maximum, double value,
                       double indicatorWidth);

// The title labels and the point a refresh was asked for, as the stored values take them.
struct RefreshPlace {
  double latitude = 0;
  double longitude = 0;
  std::string title;     // text of the location title ("" when it has none)
  std::string subtitle;  // text of the location subtitle
};

// The 13-field app-group snapshot of a refresh. "airAQI" is empty (never written).
AppGroupUtility snapshotFor(const WeatherPresentation& shown, const RefreshPlace& place);

// The saved-cities row of a refresh. `deviceRow` marks the device's own place;
// `showDetail` is set for the device row when location access is granted.
CityValues cityValuesFor(const WeatherPresentation& shown, const RefreshPlace& place,
                         bool deviceRow, bool showDetail);

// The live activity's 19 texts for a refresh.
shared::CorvaneLiveActivityAttributes::ContentState contentStateFor(
    const WeatherPresentation& shown, const RefreshPlace& place);

}  // namespace corvane::app
