/*
 * Turns a weather record into the texts the widgets show. It starts from the place-only record, so
 * entries with and without weather carry the same coordinates, unit and names. Each number is
 * chosen from the current conditions in the unit system named by the place's unit.
 */
#include "CorvaneHomeWidgetExtension/timeline/WeatherReading.h"

#include "CorvaneHomeWidgetExtension/timeline/PublicFunction.h"
#include "CorvaneShared/NumberText.h"

namespace corvane::widget {

using shared::decimalText;
using shared::integerText;
using shared::roundedText;

CorvaneWidgetData placeOnlyRecord(const RefreshPlace& place) {
  CorvaneWidgetData data;
  data.latitude = decimalText(place.latitude);
  data.longitude = decimalText(place.longitude);
  data.temperatureUint = place.unit;
  data.location = place.location;
  data.city = place.location;
  return data;
}

CorvaneWidgetData readWeatherDocument(const shared::WeatherRecord& record,
                                      const RefreshPlace& place) {
  CorvaneWidgetData data = placeOnlyRecord(place);
  const shared::CurrentConditions& current = record.current;
  // If the unit is "imperial", the imperial set of values is used for every number below.
  const shared::MeasuredValues& values = current.in(shared::unitSystemNamed(place.unit));

  // The phrase is localised before it is shortened, because the cut applies only to text holding
  // Chinese characters, and those come from localisation.
  data.weatherPhrase =
      PublicFunction::shortenChinesePhrase(PublicFunction::localizedWeatherPhrase(current.phrase));
  data.icon = PublicFunction::weatherIconName(current.phrase);
  data.iconSFSymbols = PublicFunction::weatherSymbolName(current.phrase);

  data.humidity = roundedText(current.humidity) + " %";

  data.temperatureRange = roundedText(values.minTemp) + "~" + roundedText(values.maxTemp);
  data.tempMin = decimalText(values.minTemp);
  data.tempMax = decimalText(values.maxTemp);

  // Reading hour(0) needs at least one hour. Without hours, rain and rainPop keep their empty
  // defaults. For example, a 20 chance with a precipitation total of 1.5 gives "20 % + 1.5".
  if (!record.hours.empty()) {
    const std::string pop = integerText(record.hour(0).chanceOfRain);
    data.rain = pop + " % + " + decimalText(values.precipTotal);
    data.rainPop = pop;
  }

  // Gives the direction, a blank, then the rounded speed, for example "ENE 11".
  data.wind = current.windDirection + " " + roundedText(values.windSpeed);
  data.temperature = roundedText(values.temp);
  data.feellike = roundedText(values.feelsLike);
  data.uv = integerText(current.uvIndex);
  data.aqi = "0";
  return data;
}

}  // namespace corvane::widget
