/*
 * Reads the app's last place and unit from the app-group defaults, one key per field, when the
 * object is made.
 */
#include "CorvaneHomeWidgetExtension/timeline/AppGroupUtility.h"

#include "CorvaneShared/AppGroupKeys.h"
#include "CorvaneShared/AppGroupReader.h"

namespace corvane::widget {
AppGroupUtility::AppGroupUtility()
    : latitude(loadValue(0)),
      longitude(loadValue(1)),
      temperatureUint(loadValue(2)),
      location(loadValue(3)) {}

std::string AppGroupUtility::loadValue(int index) {
  const auto& keys = shared::AppGroupKeys::placeAndUnit;
  // An index outside the key list reads as empty, just like a missing value.
  if (index < 0 || index >= static_cast<int>(keys.size())) return "";
  return shared::AppGroupReader::string(keys[static_cast<std::size_t>(index)]).value_or("");
}

}  // namespace corvane::widget
