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
  if (epochSeconds > kLastFormattableSecond || epochSeconds < -kLastFormattableSecond) {
    epochSeconds = 0;
  }
  const std::string_view pattern =
      languageCode == "en" ? PublicFunction::timeFormat12AmPm : PublicFunction::timeFormat24;
  return foundation::DateFormatter(std::string(pattern)).string(static_cast<double>(epochSeconds));
}

DailyForecastRow presentDailyForecast(const json::Value& item, UnitSystem unit) {
  const json::Value values = item[unitSystemName(unit)];
  DailyForecastRow row;
  row.weekday = PublicFunction::weekdayShortName(item["dow"].asText());
  row.temperatures =
      roundedText(values["min_temp"].asDouble()) + "~" + roundedText(values["max_temp"].asDouble());
  row.phrase = item["day"]["phrase_32char"].asText();
  row.iconName = PublicFunction::weatherIconName(row.phrase);
  return row;
}

HourlyForecastColumn presentHourlyForecast(const json::Value& item, UnitSystem unit,
                                           std::string_view languageCode) {
  HourlyForecastColumn column;
  column.temperature = roundedText(item[unitSystemName(unit)]["temp"].asDouble());
  column.phrase = item["phrase_32char"].asText();
  column.iconName = PublicFunction::weatherIconName(column.phrase);
  column.time = hourlyTimeText(item["fcst_valid"].asInt64(), languageCode);
  return column;
}

WeatherPresentation presentWeather(const json::Value& document, UnitSystem unit,
                                   std::string_view languageCode, const PresentationTexts& texts) {
  const json::Value observation = document["conditionsshort"]["observation"];
  const json::Value values = observation[unitSystemName(unit)];
  const json::Value hours = document["fcsthourly24short"]["forecasts"];
  const json::Value days = document["fcstdaily10short"]["forecasts"];

  WeatherPresentation shown;
  shown.unit = unit;
  const std::string phrase = observation["wx_phrase"].asText();
  shown.currentWeather = PublicFunction::localizedWeatherPhrase(phrase);
  shown.iconName = PublicFunction::weatherIconName(phrase);
  shown.humidity = roundedText(observation["rh"].asDouble()) + " %";
  shown.temperatureCurrent = values["temp"].asDouble();
  shown.temperatureMin = values["min_temp"].asDouble();
  shown.temperatureMax = values["max_temp"].asDouble();
  shown.temperatureRange =
      roundedText(shown.temperatureMin) + " ~ " + roundedText(shown.temperatureMax);
  const double feelsLike = values["feels_like"].asDouble();
  shown.feelslike = roundedText(feelsLike);
  shown.seasonalImage = std::string(seasonalImageName(unit, feelsLike));
  const double windSpeed = values["wspd"].asDouble();
  if (usesBeaufortWording(languageCode)) {
    shown.wind = texts.beaufortNames[static_cast<std::size_t>(beaufortForce(unit, windSpeed))];
  } else {
    shown.wind = observation["wdir_cardinal"].asText() + " " + roundedText(windSpeed);
  }
  shown.temperature = roundedText(shown.temperatureCurrent);
  shown.pressure =
      texts.pressureCaption + " :  " + integerText(observation["pressure_tend"].asInt64());
  shown.uvIndex = observation["uv_index"].asInt64();
  shown.uvNumber = integerText(shown.uvIndex);
  shown.rain = integerText(hours[0]["pop"].asInt64()) + " % + " +
               decimalText(values["precip_total"].asDouble());
  // Item 0 of the daily list is today, which the list leaves out.
  for (std::size_t i = 0; i < shown.daily.size(); ++i) {
    shown.daily[i] = presentDailyForecast(days[i + 1], unit);
  }
  for (std::size_t i = 0; i < shown.hourly.size(); ++i) {
    shown.hourly[i] = presentHourlyForecast(hours[i], unit, languageCode);
  }
  return shown;
}

double scaleIndicatorX(double scaleX, double scaleWidth, double maximum, double value,
                       double indicatorWidth) {
  return scaleX + scaleWidth / maximum * value - indicatorWidth / 2;
}

AppGroupUtility snapshotFor(const WeatherPresentation& shown, const RefreshPlace& place) {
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
  row.location_detail = place.title + "," + place.subtitle;
  row.is_current_location = deviceRow;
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
