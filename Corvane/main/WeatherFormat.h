#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "CorvaneShared/WeatherUnits.h"

namespace corvane::app {

// The unit system of a refresh; its name is that of the weather document's sub-objects.
using shared::UnitSystem;
using shared::unitSystemName;
// "temperature_f" reads as imperial; every other setting (none included) as metric.
UnitSystem unitSystemForSetting(const std::optional<std::string>& temperatureSetting);
// "031-fahrenheit" for imperial, "031-celsius" otherwise.
std::string_view unitIconName(UnitSystem unit);
// The unit icon the cached snapshot asks for: Fahrenheit only for exactly "imperial".
std::string_view unitIconNameForSnapshot(std::string_view storedUnit);
// The temperature setting after the unit switch: "temperature_c" from exactly
// "temperature_f", "temperature_f" from anything else.
std::string_view toggledTemperatureSetting(const std::optional<std::string>& current);

using shared::beaufortForce;

// The decoration picked by the feels-like temperature (degrees of the unit system): "duck"
// for a warm day, "tree" for a hot one, "xmas1" at or below freezing, else "xmas10".
std::string_view seasonalImageName(UnitSystem unit, double feelsLike);

// A language code that reads the wind in Beaufort words ("zhcn" and "zhtw").
bool usesBeaufortWording(std::string_view languageCode);

}  // namespace corvane::app
