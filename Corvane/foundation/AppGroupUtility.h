#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::app {

// The snapshot of the last weather refresh that the app publishes in the app-group defaults
// for itself and the extensions: 13 texts, each stored under the key named like its field
// (shared::AppGroupKeys::snapshot, in field order).
//
// A snapshot object lives for one load or one save. Loading gives every field a text (the
// empty text for a missing key, a value that is not text, or an app group that cannot be
// opened). Saving writes only the fields that hold a non-empty text, all of them in one
// synchronise, so a skipped key keeps what an earlier save left there. Main thread.
class AppGroupUtility {
 public:
  static constexpr int kFieldCount = 13;

  // Loads the 13 keys in field order.
  AppGroupUtility();
  // Takes the 13 values in field order; touches no defaults.
  AppGroupUtility(std::optional<std::string> latitude, std::optional<std::string> longitude,
                  std::optional<std::string> location, std::optional<std::string> temperatureNumber,
                  std::optional<std::string> temperatureUint,
                  std::optional<std::string> currentWeatherDescription,
                  std::optional<std::string> currentWeatherIcon,
                  std::optional<std::string> humidity, std::optional<std::string> rain,
                  std::optional<std::string> temperatureRange, std::optional<std::string> airAQI,
                  std::optional<std::string> wind, std::optional<std::string> feellike);

  std::optional<std::string> latitude;
  std::optional<std::string> longitude;
  std::optional<std::string> location;
  std::optional<std::string> temperatureNumber;
  std::optional<std::string> temperatureUint;  // "metric" or "imperial"
  std::optional<std::string> currentWeatherDescription;
  std::optional<std::string> currentWeatherIcon;
  std::optional<std::string> humidity;
  std::optional<std::string> rain;
  std::optional<std::string> temperatureRange;
  std::optional<std::string> airAQI;
  std::optional<std::string> wind;
  std::optional<std::string> feellike;

  // Field `index` (0 to 12, in the order above); another index stops the program.
  std::optional<std::string>& field(int index);
  const std::optional<std::string>& field(int index) const;

  // Stores every field that holds a non-empty text and synchronises once.
  void save() const;

  // The key of field `index`, equal to the field's name.
  static std::string_view key(int index);
  // The app-group text under key(index); "" when absent, not text, or the group is unavailable.
  static std::string loadValue(int index);
  // Sets the text under key(index) and synchronises at once; nothing when the group is
  // unavailable.
  static void storeValue(int index, std::string_view value);
};

}  // namespace corvane::app
