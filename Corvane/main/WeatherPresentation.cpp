/*
 * Turns a decoded weather record into the plain texts and numbers the screen shows. From that one
 * WeatherPresentation it also derives the app-group snapshot, the saved-city row and the
 * live-activity state. presentWeather reads the current conditions in the chosen unit system. It
 * then builds the ten daily rows from days 1 to 10 and the 24 hourly columns from hours 0 to 23.
 * No function here touches a view; localised words come through PublicFunction and the caller's
 * PresentationTexts.
 */
#include "Corvane/main/WeatherPresentation.h"

#include <cstdlib>

#include "Corvane/foundation/PublicFunction.h"
#include "CorvaneShared/NumberText.h"
#include "platform/foundation/DateFormatter.h"

namespace corvane::app {

namespace {

using shared::decimalText;
using shared::integerText;
using shared::roundedText;

// 9999-12-31T23:59:59Z: the date formatter is not asked about instants past it.
constexpr std::int64_t kLastFormattableSecond = 253402300799;

}  // namespace

std::string hourlyTimeText(std::int64_t epochSeconds, std::string_view languageCode) {
  // Seconds out of range in either direction are replaced by 0, so they print the epoch's time in
  // the device's zone.
  if (epochSeconds > kLastFormattableSecond || epochSeconds < -kLastFormattableSecond) {
    epochSeconds = 0;
  }
  // Only the exact code "en" gets the 12-hour pattern; "en-GB" or "" get the 24-hour one.
  const std::string_view pattern =
      languageCode == "en" ? PublicFunction::timeFormat12AmPm : PublicFunction::timeFormat24;
  return foundation::DateFormatter(std::string(pattern)).string(static_cast<double>(epochSeconds));
}

DailyForecastRow presentDailyForecast(const shared::DayForecast& day, UnitSystem unit) {
  const shared::DayForecast::Range range = day.in(unit);
  DailyForecastRow row;
  row.weekday = PublicFunction::weekdayShortName(day.weekday);
  // There are no spaces around "~" here, unlike the " ~ " of the current range.
  row.temperatures = roundedText(range.minTemp) + "~" + roundedText(range.maxTemp);
  row.phrase = day.dayPhrase;
  // The icon comes from the raw service phrase, not from a localised one.
  row.iconName = PublicFunction::weatherIconName(row.phrase);
  return row;
}

HourlyForecastColumn presentHourlyForecast(const shared::HourForecast& hour, UnitSystem unit,
                                           std::string_view languageCode) {
  HourlyForecastColumn column;
  column.temperature = roundedText(hour.temp(unit));
  column.phrase = hour.phrase;
  column.iconName = PublicFunction::weatherIconName(column.phrase);
  column.time = hourlyTimeText(hour.validSeconds, languageCode);
  return column;
}

WeatherPresentation presentWeather(const shared::WeatherRecord& record, UnitSystem unit,
                                   std::string_view languageCode, const PresentationTexts& texts) {
  const shared::CurrentConditions& current = record.current;
  const shared::MeasuredValues& values = current.in(unit);

  WeatherPresentation shown;
  shown.unit = unit;
  shown.currentWeather = PublicFunction::localizedWeatherPhrase(current.phrase);
  shown.iconName = PublicFunction::weatherIconName(current.phrase);
  shown.humidity = roundedText(current.humidity) + " %";
  shown.temperatureCurrent = values.temp;
  shown.temperatureMin = values.minTemp;
  shown.temperatureMax = values.maxTemp;
  shown.temperatureRange =
      roundedText(shown.temperatureMin) + " ~ " + roundedText(shown.temperatureMax);
  shown.feelslike = roundedText(values.feelsLike);
  shown.seasonalImage = std::string(seasonalImageName(unit, values.feelsLike));
  if (usesBeaufortWording(languageCode)) {
    // The value from beaufortForce is used directly as an index into the 13 names, so it must lie
    // between 0 and 12.
    shown.wind =
        texts.beaufortNames[static_cast<std::size_t>(beaufortForce(unit, values.windSpeed))];
  } else {
    // Otherwise the text is the direction and the rounded speed, separated by one space.
    shown.wind = current.windDirection + " " + roundedText(values.windSpeed);
  }
  shown.temperature = roundedText(shown.temperatureCurrent);
  shown.pressure = texts.pressureCaption + " :  " + integerText(current.pressureTendency);
  shown.uvIndex = current.uvIndex;
  shown.uvNumber = integerText(shown.uvIndex);
  // Without hours the chance of rain reads from an empty hour: 0.
  shown.rain = integerText(record.hour(0).chanceOfRain) + " % + " + decimalText(values.precipTotal);
  // Day 0 is today, which the list leaves out.
  for (std::size_t i = 0; i < shown.daily.size(); ++i) {
    // Row i takes day i + 1, so the ten rows cover days 1 to 10.
    shown.daily[i] = presentDailyForecast(record.day(i + 1), unit);
  }
  for (std::size_t i = 0; i < shown.hourly.size(); ++i) {
    // Hour i maps straight to column i, so the strip starts with hour 0.
    shown.hourly[i] = presentHourlyForecast(record.hour(i), unit, languageCode);
  }
  return shown;
}

double scaleIndicatorX(double scaleX, double scaleWidth, double maximum, double value,
                       double indicatorWidth) {
  // The value is scaled by the scale's width per unit of maximum. The result is shifted left by
  // half the indicator's width, which centres the indicator on that point.
  return scaleX + scaleWidth / maximum * value - indicatorWidth / 2;
}

AppGroupUtility snapshotFor(const WeatherPresentation& shown, const RefreshPlace& place) {
  // The thirteen values follow the constructor's order. The empty string in the eleventh slot is
  // the airAQI field, and the coordinates go in as decimal text.
  return AppGroupUtility(decimalText(place.latitude), decimalText(place.longitude), place.title,
                         shown.temperature, std::string(unitSystemName(shown.unit)),
                         shown.currentWeather, shown.iconName, shown.humidity, shown.rain,
                         shown.temperatureRange, std::string(), shown.wind, shown.feelslike);
}

CityValues cityValuesFor(const WeatherPresentation& shown, const RefreshPlace& place,
                         bool deviceRow, bool showDetail) {
  CityValues row;
  row.latitude = place.latitude;
  row.longitude = place.longitude;
  row.location_city = place.title;
  row.location_country = place.subtitle;
  // Title and subtitle are joined by a bare comma, so "A" and "B" give "A,B".
  row.location_detail = place.title + "," + place.subtitle;
  row.is_current_location = deviceRow;
  // Detail is shown only for the device's own row, and there only when `showDetail` is set.
  row.is_show_location_detail = deviceRow && showDetail;
  row.is_show_current = true;
  row.temperature_current = shown.temperatureCurrent;
  row.temperature_max = shown.temperatureMax;
  row.temperature_min = shown.temperatureMin;
  row.temperature_uint = std::string(unitSystemName(shown.unit));
  row.weather_icon = shown.iconName;
  return row;
}

shared::CorvaneLiveActivityAttributes::ContentState contentStateFor(
    const WeatherPresentation& shown, const RefreshPlace& place) {
  shared::CorvaneLiveActivityAttributes::ContentState state;
  // Coordinates and the minimum and maximum temperatures become decimal text. Location and city
  // both carry the title.
  state.latitude = decimalText(place.latitude);
  state.longitude = decimalText(place.longitude);
  state.temperatureUint = std::string(unitSystemName(shown.unit));
  state.location = place.title;
  state.temperature = shown.temperature;
  state.humidity = shown.humidity;
  state.rain = shown.rain;
  state.temperatureRange = shown.temperatureRange;
  state.wind = shown.wind;
  state.city = place.title;
  state.icon = shown.iconName;
  state.feellike = shown.feelslike;
  state.tempMax = decimalText(shown.temperatureMax);
  state.tempMin = decimalText(shown.temperatureMin);
  state.weatherPhrase = shown.currentWeather;
  state.uv = "0";
  return state;
}

}  // namespace corvane::app
