#include "CorvaneHomeWidgetIntentHandler/IntentHandler.h"

#include <set>
#include <string>

#include "CorvaneShared/AppGroupKeys.h"
#include "CorvaneShared/AppGroupReader.h"

namespace corvane::intents {

std::shared_ptr<IntentHandler> IntentHandler::make() {
  return std::shared_ptr<IntentHandler>(new IntentHandler());
}

std::shared_ptr<void> IntentHandler::handler(const INIntent&) {
  return shared_from_this();
}

std::vector<Place> IntentHandler::placeOptions() {
  std::vector<Place> places;
  std::set<std::string, std::less<>> listed;
  // Row by row: the list may be longer than a reader of the whole text would take.
  const bool read = shared::AppGroupReader::forEachElement(
      shared::AppGroupKeys::locationData, [&](const json::Value& row) {
        // The same reading of the city as the widget's provider uses to find the place again:
        // a number or a boolean as its text, anything else "". The first of a name keeps its
        // place in the app's order.
        std::string city = row["location_city"].asText();
        if (listed.insert(city).second) places.emplace_back(city, city);
      });
  if (!read) return {};
  return places;
}

void IntentHandler::providePlaceOptionsCollection(const DynamicConfigurationIntent&,
                                                  OptionsCompletion completion) {
  if (completion) completion(PlaceCollection(placeOptions()), std::nullopt);
}

}  // namespace corvane::intents
