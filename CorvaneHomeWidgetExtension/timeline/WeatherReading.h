#pragma once

#include <string>

#include "CorvaneHomeWidgetExtension/timeline/CorvaneWidgetData.h"
#include "CorvaneShared/WeatherRecord.h"

namespace corvane::widget {

// Where and how one refresh asks for the weather.
struct RefreshPlace {
  double latitude = 0;
  double longitude = 0;
  std::string location;         // the name the widget shows
  std::string unit = "metric";  // "metric" or "imperial": the document's unit object
};

// The widgets' texts of a weather record for `place`, every text formatted once for the views:
// numbers rounded half away from zero ("%.0f"), tempMax/tempMin and the coordinates as
// shortest decimal text ("31.0"), aqi "0" until an air-quality answer brings one; rain and
// rainPop empty without hours. Prints the localised phrase as one console line.
CorvaneWidgetData readWeatherDocument(const shared::WeatherRecord& record,
                                      const RefreshPlace& place);

// What an entry holds when no weather came: where it was asked for, nothing else.
CorvaneWidgetData placeOnlyRecord(const RefreshPlace& place);

}  // namespace corvane::widget
