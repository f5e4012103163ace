#include "CorvaneHomeWidgetIntentHandler/IntentHandler.h"

#include <algorithm>

#include "CorvaneHomeWidgetIntentHandler/PublicFunction.h"
#include "CorvaneShared/AppGroupKeys.h"

namespace corvane::intents {

std::shared_ptr<IntentHandler> IntentHandler::make() {
  return std::shared_ptr<IntentHandler>(new IntentHandler());
}

std::shared_ptr<void> IntentHandler::handler(const INIntent&) {
  return shared_from_this();
}

std::vector<Place> IntentHandler::placeOptions() {
  std::vector<Place> places;
  for (const json::Value& row :
       PublicFunction::loadAppGroupJSON(shared::AppGroupKeys::locationData).asArray()) {
    // The same reading of the city as the widget's provider uses to find the place again: a
    // number or a boolean as its text, anything else "".
    const std::string city = row["location_city"].asText();
    Place place(city, city);
    // Saved cities are few: a linear look at what is listed keeps the app's order.
    if (std::find(places.begin(), places.end(), place) == places.end()) {
      places.push_back(std::move(place));
    }
  }
  return places;
}

void IntentHandler::providePlaceOptionsCollection(const DynamicConfigurationIntent&,
                                                  OptionsCompletion completion) {
  if (completion) completion(PlaceCollection(placeOptions()), std::nullopt);
}

}  // namespace corvane::intents
