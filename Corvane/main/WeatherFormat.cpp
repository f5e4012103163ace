/*
 * Maps stored settings and measured values to unit systems, icon names and decoration names. Each
 * function compares exact strings, so unrecognised input falls to the metric or Celsius side.
 */
#include "Corvane/main/WeatherFormat.h"

namespace corvane::app {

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

std::string_view seasonalImageName(UnitSystem unit, double feelsLike) {
  const bool imperial = unit == UnitSystem::imperial;
  const double warm = imperial ? 77 : 25;
  const double hot = imperial ? 95 : 35;
  const double freezing = imperial ? 32 : 0;
  // In metric, 30 gives "duck", 35 gives "tree" and 0 gives "xmas1". Exactly 25 is not above
  // `warm`, so it gives "xmas10".
  if (feelsLike > warm && feelsLike < hot) return "duck";
  if (feelsLike >= hot) return "tree";
  if (feelsLike <= freezing) return "xmas1";
  return "xmas10";
}

bool usesBeaufortWording(std::string_view languageCode) {
  return languageCode == "zhcn" || languageCode == "zhtw";
}

}  // namespace corvane::app
