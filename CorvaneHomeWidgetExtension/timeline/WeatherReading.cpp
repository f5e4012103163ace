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

CorvaneWidgetData readWeatherDocument(const json::Value& document, const RefreshPlace& place) {
  CorvaneWidgetData data = placeOnlyRecord(place);
  const json::Value observation = document["conditionsshort"]["observation"];
  const json::Value units = observation[place.unit];

  const std::string phrase = observation["wx_phrase"].asText();
  data.weatherPhrase =
      PublicFunction::shortenChinesePhrase(PublicFunction::localizedWeatherPhrase(phrase));
  data.icon = PublicFunction::weatherIconName(phrase);
  data.iconSFSymbols = PublicFunction::weatherSymbolName(phrase);

  data.humidity = roundedText(observation["rh"].asDouble()) + " %";

  const double minimum = units["min_temp"].asDouble();
  const double maximum = units["max_temp"].asDouble();
  data.temperatureRange = roundedText(minimum) + "~" + roundedText(maximum);
  data.tempMin = decimalText(minimum);
  data.tempMax = decimalText(maximum);

  const json::Value hours = document["fcsthourly24short"]["forecasts"];
  if (hours.isArray() && hours.size() > 0) {
    const std::string pop = integerText(hours[0]["pop"].asInt64());
    data.rain = pop + " % + " + decimalText(units["precip_total"].asDouble());
    data.rainPop = pop;
  }

  data.wind = observation["wdir_cardinal"].asText() + " " + roundedText(units["wspd"].asDouble());
  data.temperature = roundedText(units["temp"].asDouble());
  data.feellike = roundedText(units["feels_like"].asDouble());
  data.uv = integerText(observation["uv_index"].asInt64());
  data.aqi = "0";
  return data;
}

}  // namespace corvane::widget
