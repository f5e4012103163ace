#pragma once

#include <string_view>

namespace corvane::shared {

// The unit system of a refresh. Its name ("metric" / "imperial") is also the name of the weather
// document's sub-objects that hold the values in those units: degrees Celsius, km/h and
// millimetres for metric; degrees Fahrenheit, mph and inches for imperial.
enum class UnitSystem { metric, imperial };

std::string_view unitSystemName(UnitSystem unit);
// Exactly "imperial" is imperial; every other text (the empty one too) is metric.
UnitSystem unitSystemNamed(std::string_view name);

// The Beaufort force (0 to 12) of a wind speed in the unit system's speed unit (km/h for
// metric; mph for imperial, converted to km/h first). Each band reaches from its lower bound
// up to, not including, the next one: below 1 km/h is calm, 118 km/h and more hurricane force.
// A speed that is not a number reads as calm. Pure.
int beaufortForce(UnitSystem unit, double speed);

}  // namespace corvane::shared
