/*
 * Builds the preview record once, inside an initialising lambda, and hands out that same object on
 * every call.
 */
#include "CorvaneHomeWidgetExtension/timeline/SampleWidgetData.h"

#include "CorvaneHomeWidgetExtension/timeline/AppGroupUtility.h"
#include "CorvaneHomeWidgetExtension/timeline/GlobalConfig.h"

namespace corvane::widget {

const CorvaneWidgetData& sampleWidgetData() {
  static const CorvaneWidgetData sample = [] {
    CorvaneWidgetData data;
    // A separate AppGroupUtility is made for each field. Any field that is absent becomes "".
    data.latitude = AppGroupUtility().latitude.value_or("");
    data.longitude = AppGroupUtility().longitude.value_or("");
    data.temperatureUint = AppGroupUtility().temperatureUint.value_or("");
    data.location = AppGroupUtility().location.value_or("");
    data.temperature = "30";
    data.humidity = "40%";
    data.rain = "10% + 0.0";
    data.temperatureRange = "20~30";
    data.wind = "ENE 11";
    data.aqi = "20";
    // city repeats location, just as placeOnlyRecord does for real entries.
    data.city = AppGroupUtility().location.value_or("");
    data.icon = "031-cloudy-1";
    data.iconSFSymbols = "cloud";
    data.feellike = "28";
    data.tempMax = "40";
    data.tempMin = "10";
    // The phrase is localised once, when the record is built, so a later change of language does
    // not reach it.
    data.weatherPhrase = GlobalConfig::localizedString("Sunny");
    data.uv = "2";
    data.rainPop = "20";
    return data;
  }();
  return sample;
}

}  // namespace corvane::widget
