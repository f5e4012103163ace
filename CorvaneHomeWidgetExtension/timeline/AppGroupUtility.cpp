#include "CorvaneHomeWidgetExtension/timeline/AppGroupUtility.h"

#include <array>
#include <string_view>

#include "CorvaneShared/AppGroupReader.h"

namespace corvane::widget {
namespace {

constexpr std::array<std::string_view, 4> kKeys = {"latitude", "longitude", "temperatureUint",
                                                   "location"};

}  // namespace

AppGroupUtility::AppGroupUtility()
    : latitude(loadValue(0)),
      longitude(loadValue(1)),
      temperatureUint(loadValue(2)),
      location(loadValue(3)) {}

std::string AppGroupUtility::loadValue(int index) {
  if (index < 0 || index >= static_cast<int>(kKeys.size())) return "";
  return shared::AppGroupReader::string(kKeys[static_cast<std::size_t>(index)]).value_or("");
}

}  // namespace corvane::widget
