#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::today {

// The Today widget's display cache: the 30 texts it last showed, kept in its own standard
// defaults under keys equal to the field names, so that the next load fills every label at
// once. Loading makes every field a text ("" for a missing key or a value of another kind);
// saving writes the non-empty fields only and never removes a key, so an empty value never
// clears what an earlier save stored. A stored cache holding a value longer than
// kMaximumValueBytes cannot be drawn: loading drops it whole (every key removed) with one
// console line, and the screen shows what it shows with no cache. Owned by the screen; main
// thread.
class SettingUtility {
 public:
  static constexpr std::size_t kFieldCount = 30;
  static constexpr std::size_t kRowCount = 6;
  // Far past any text the widget makes from an answer (whose texts are 1 KB at most) or takes
  // from the app group, and small enough for the host to take the screen drawn with it.
  static constexpr std::size_t kMaximumValueBytes = 4 * 1024;
  // The stored keys by index: the 12 current values, then date, temperature and icon of each
  // row in turn ("dayForecastDate1", "dayForecastTemp1", "dayForecastIcon1", ...).
  static const std::array<std::string_view, kFieldCount>& keys();

  // Loads every field from the widget's standard defaults.
  SettingUtility();

  void loadSettings();
  void saveSettings() const;

  std::optional<std::string> latitude;
  std::optional<std::string> longitude;
  std::optional<std::string> location;
  std::optional<std::string> temperatureNumber;
  std::optional<std::string> temperatureUint;
  std::optional<std::string> currentWeatherDescription;  // never written by the widget
  std::optional<std::string> currentWeatherIcon;         // an image name
  std::optional<std::string> humidity;
  std::optional<std::string> rain;
  std::optional<std::string> temperatureRange;
  std::optional<std::string> airAQI;
  std::optional<std::string> wind;
  // Rows 1 to 6 at indexes 0 to 5; the icon is the service's daily phrase, not an image name.
  std::array<std::optional<std::string>, kRowCount> dayForecastDate;
  std::array<std::optional<std::string>, kRowCount> dayForecastTemp;
  std::array<std::optional<std::string>, kRowCount> dayForecastIcon;

  // The field stored under keys()[index].
  std::optional<std::string>& field(std::size_t index);
  const std::optional<std::string>& field(std::size_t index) const;
};

}  // namespace corvane::today
