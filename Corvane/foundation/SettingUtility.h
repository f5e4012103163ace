#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::app {

// The user's settings in the app's standard defaults: the temperature unit ("temperature":
// "temperature_c" or "temperature_f") and the street display ("street": "street_show" or
// "street_hide").
//
// Created on demand and dropped after use. The first one created after an install or an
// update of the app writes the defaults for the language (Celsius for "zhcn" and "zhtw",
// Fahrenheit otherwise, and "street_hide"), replacing what the user had chosen; later ones
// in the same version only read. Main thread.
class SettingUtility {
 public:
  // Keys at 0 and 3, their values after each.
  static constexpr std::array<std::string_view, 6> kKeyTable = {
      "temperature", "temperature_c", "temperature_f", "street", "street_show", "street_hide"};
  static constexpr int kTemperatureKey = 0;
  static constexpr int kCelsius = 1;
  static constexpr int kFahrenheit = 2;
  static constexpr int kStreetKey = 3;
  static constexpr int kStreetShow = 4;
  static constexpr int kStreetHide = 5;

  SettingUtility();

  // The stored texts; "" when nothing (or something other than text) is stored.
  std::optional<std::string> temperature;
  std::optional<std::string> street;

  // The standard-defaults text under the key table's entry `index`; "" when absent or not
  // text. An index outside the table stops the program.
  static std::string loadValue(int index);
};

}  // namespace corvane::app
