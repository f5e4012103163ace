/*
 * Converts a UnitSystem to and from its document name. It also maps a wind speed to a Beaufort
 * force by counting how many table bounds the speed in km/h reaches.
 */
#include "CorvaneShared/WeatherUnits.h"

#include <array>
#include <cmath>

namespace corvane::shared {

namespace {

// Converts mph speeds to km/h before they are compared with the bounds.
constexpr double kKilometresPerMile = 1.609344;
// Lower bounds (km/h) of forces 1 to 12.
constexpr std::array<double, 12> kBeaufortLowerBounds = {1,  6,  12, 20, 29,  39,
                                                         50, 62, 75, 89, 103, 118};

}  // namespace

std::string_view unitSystemName(UnitSystem unit) {
  return unit == UnitSystem::imperial ? "imperial" : "metric";
}

UnitSystem unitSystemNamed(std::string_view name) {
  return name == "imperial" ? UnitSystem::imperial : UnitSystem::metric;
}

int beaufortForce(UnitSystem unit, double speed) {
  const double kmh = unit == UnitSystem::imperial ? speed * kKilometresPerMile : speed;
  // NaN compares false with every bound, so without this check it would count through all 12
  // bounds.
  if (std::isnan(kmh)) return 0;
  int force = 0;
  // Example: 30 km/h reaches 1, 6, 12, 20 and 29 and stops at 39, giving force 5. Negative speeds
  // give 0.
  for (double bound : kBeaufortLowerBounds) {
    if (kmh < bound) break;
    ++force;
  }
  return force;
}

}  // namespace corvane::shared
