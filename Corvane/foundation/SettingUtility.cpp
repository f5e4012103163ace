#include "Corvane/foundation/SettingUtility.h"

#include <string>

#include "Corvane/foundation/PublicFunction.h"
#include "platform/base/Check.h"
#include "platform/foundation/UserDefaults.h"

namespace corvane::app {

namespace {

std::string_view entry(int index) {
  CORVANE_CHECK(index >= 0 && index < static_cast<int>(SettingUtility::kKeyTable.size()),
                "settings key index " + std::to_string(index) + " out of range");
  return SettingUtility::kKeyTable[static_cast<std::size_t>(index)];
}

}  // namespace

SettingUtility::SettingUtility() {
  if (PublicFunction::isNewAppVersion()) {
    // Each install or update starts from the language's unit again, even over a unit the
    // user picked in the previous version. The defaults save on their own; no synchronise.
    const std::string language = PublicFunction::currentLanguageCode();
    const bool celsius = language == "zhcn" || language == "zhtw";
    const auto defaults = foundation::UserDefaults::standard();
    defaults->set(entry(kTemperatureKey), std::string(entry(celsius ? kCelsius : kFahrenheit)));
    defaults->set(entry(kStreetKey), std::string(entry(kStreetHide)));
  }
  temperature = loadValue(kTemperatureKey);
  street = loadValue(kStreetKey);
}

std::string SettingUtility::loadValue(int index) {
  return foundation::UserDefaults::standard()->string(entry(index)).value_or("");
}

}  // namespace corvane::app
