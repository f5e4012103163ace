#include "Corvane/main/WeatherFormat.h"

#include <array>
#include <cmath>

namespace corvane::app {

namespace {

constexpr double kKilometresPerMile = 1.609344;
// Lower bounds (km/h) of forces 1 to 12.
constexpr std::array<double, 12> kBeaufortLowerBounds = {1,  6,  12, 20, 29,  39,
                                                         50, 62, 75, 89, 103, 118};

}  // namespace

std::string_view unitSystemName(UnitSystem unit) {
  return unit == UnitSystem::imperial ? "imperial" : "metric";
}

UnitSystem unitSystemForSetting(const std::optional<std::string>& temperatureSetting) {
  return temperatureSetting && *temperatureSetting == "temperature_f" ? UnitSystem::imperial
                                                                      : UnitSystem::metric;
}

std::string_view unitIconName(UnitSystem unit) {
  return unit == UnitSystem::imperial ? "031-fahrenheit" : "031-celsius";
}

std::string_view unitIconNameForSnapshot(std::string_view storedUnit) {
  return storedUnit == "imperial" ? "031-fahrenheit" : "031-celsius";
}

std::string_view toggledTemperatureSetting(const std::optional<std::string>& current) {
  return current && *current == "temperature_f" ? "temperature_c" : "temperature_f";
}

int beaufortForce(UnitSystem unit, double speed) {
  const double kmh = unit == UnitSystem::imperial ? speed * kKilometresPerMile : speed;
  if (std::isnan(kmh)) return 0;
  int force = 0;
  for (double bound : kBeaufortLowerBounds) {
    if (kmh < bound) break;
    ++force;
  }
  return force;
}

std::string_view seasonalImageName(UnitSystem unit, double feelsLike) {
  const bool imperial = unit == UnitSystem::imperial;
  const double warm = imperial ? 77 : 25;
  const double hot = imperial ? 95 : 35;
  const double freezing = imperial ? 32 : 0;
  if (feelsLike > warm && feelsLike < hot) return "duck";
  if (feelsLike >= hot) return "tree";
  if (feelsLike <= freezing) return "xmas1";
  return "xmas10";
}

bool usesBeaufortWording(std::string_view languageCode) {
  return languageCode == "zhcn" || languageCode == "zhtw";
}

}  // namespace corvane::app
