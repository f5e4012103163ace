#pragma once

#include <optional>
#include <string>

namespace corvane::widget {

// The extension's reader of what the app last left in the app-group defaults: the place it
// showed and its temperature unit. Each field is read when the object is made, from a fresh
// look at the suite; a value that is absent, not text, or in a suite that will not open reads
// as "". Keys equal the field names. Make one per use; any thread.
class AppGroupUtility {
 public:
  AppGroupUtility();

  std::optional<std::string> latitude;         // decimal text of the app's last latitude
  std::optional<std::string> longitude;        // likewise
  std::optional<std::string> temperatureUint;  // "metric" or "imperial"
  std::optional<std::string> location;         // the location title the app showed

  // The stored text of field `index` (0 latitude, 1 longitude, 2 temperatureUint,
  // 3 location); "" when there is none.
  static std::string loadValue(int index);
};

}  // namespace corvane::widget
