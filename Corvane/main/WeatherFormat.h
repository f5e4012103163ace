#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::app {

// The unit system of a refresh. Its name ("metric" / "imperial") is also the name of the
// weather document's sub-object that holds the values in those units.
enum class UnitSystem { metric, imperial };

std::string_view unitSystemName(UnitSystem unit);
// "temperature_f" reads as imperial; every other setting (none included) as metric.
UnitSystem unitSystemForSetting(const std::optional<std::string>& temperatureSetting);
// "031-fahrenheit" for imperial, "031-celsius" otherwise.
std::string_view unitIconName(UnitSystem unit);
// The unit icon the cached snapshot asks for: Fahrenheit only for exactly "imperial".
std::string_view unitIconNameForSnapshot(std::string_view storedUnit);
// The temperature setting after the unit switch: "temperature_c" from exactly
// "temperature_f", "temperature_f" from anything else.
std::string_view toggledTemperatureSetting(const std::optional<std::string>& current);

// The Beaufort force (0 to 12) of a wind speed given in the unit system's speed unit (km/h
// for metric, mph for imperial, converted to km/h first). Each band reaches from its lower
// bound up to, not including, the next one. A speed that is not a number reads as calm.
int beaufortForce(UnitSystem unit, double speed);

// The decoration picked by the feels-like temperature (degrees of the unit system): "duck"
// for a warm day, "tree" for a hot one, "xmas1" at or below freezing, else "xmas10".
std::string_view seasonalImageName(UnitSystem unit, double feelsLike);

// A language code that reads the wind in Beaufort words ("zhcn" and "zhtw").
bool usesBeaufortWording(std::string_view languageCode);

}  // namespace corvane::app
