#pragma once

#include <string>

#include "CorvaneHomeWidgetExtension/timeline/CorvaneWidgetData.h"
#include "platform/json/Value.h"

namespace corvane::widget {

// Where and how one refresh asks for the weather.
struct RefreshPlace {
  double latitude = 0;
  double longitude = 0;
  std::string location;         // the name the widget shows
  std::string unit = "metric";  // "metric" or "imperial": the document's unit object
};

// The record of a weather document for `place`, every text formatted once for the views:
// numbers rounded half away from zero ("%.0f"), tempMax/tempMin and the coordinates as
// shortest decimal text ("31.0"), aqi "0" until an air-quality answer brings one. Missing
// values read as 0 or "", so any document (JSON null too) gives a complete record. Prints the
// localised phrase as one console line.
CorvaneWidgetData readWeatherDocument(const json::Value& document, const RefreshPlace& place);

// What an entry holds when no weather came: where it was asked for, nothing else.
CorvaneWidgetData placeOnlyRecord(const RefreshPlace& place);

}  // namespace corvane::widget
