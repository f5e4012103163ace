#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace corvane::shared {

// What an app-group key holds. The store keeps every value as a string; a JsonText value is a
// string its readers parse as one JSON document.
enum class AppGroupValue { Text, JsonText };

// One key of the app-group defaults, the store the app shares with its extensions, together
// with the form of its value. Keys are made only here (the named constants below) or from a
// literal that names a key of this table with the same form: any other literal does not
// compile, so a reader or a writer cannot reach a key under the wrong form or a misspelt name.
template <AppGroupValue Form>
class AppGroupKey {
 public:
  // For call sites that spell the key: "Key_LocationData" converts to a JsonText key,
  // "latitude" to a Text key, anything else is a compile error.
  consteval AppGroupKey(const char* name);

  constexpr std::string_view name() const { return name_; }
  static constexpr AppGroupValue form() { return Form; }
  friend constexpr bool operator==(AppGroupKey, AppGroupKey) = default;

 private:
  struct Declared {};
  constexpr AppGroupKey(Declared, std::string_view name) : name_(name) {}
  friend struct AppGroupKeys;

  std::string_view name_;
};

using AppGroupTextKey = AppGroupKey<AppGroupValue::Text>;
using AppGroupJsonKey = AppGroupKey<AppGroupValue::JsonText>;

// Every key of the app group, spelt as the stored files have it. Only the app writes them.
struct AppGroupKeys {
  // The snapshot of the last weather refresh, one text per key, in the order of the app's
  // snapshot fields. Coordinates are decimal texts, the unit "metric" or "imperial"; the
  // others are the texts the main screen shows.
  static constexpr AppGroupTextKey latitude{{}, "latitude"};
  static constexpr AppGroupTextKey longitude{{}, "longitude"};
  static constexpr AppGroupTextKey location{{}, "location"};
  static constexpr AppGroupTextKey temperatureNumber{{}, "temperatureNumber"};
  static constexpr AppGroupTextKey temperatureUint{{}, "temperatureUint"};
  static constexpr AppGroupTextKey currentWeatherDescription{{}, "currentWeatherDescription"};
  static constexpr AppGroupTextKey currentWeatherIcon{{}, "currentWeatherIcon"};
  static constexpr AppGroupTextKey humidity{{}, "humidity"};
  static constexpr AppGroupTextKey rain{{}, "rain"};
  static constexpr AppGroupTextKey temperatureRange{{}, "temperatureRange"};
  static constexpr AppGroupTextKey airAQI{{}, "airAQI"};
  static constexpr AppGroupTextKey wind{{}, "wind"};
  static constexpr AppGroupTextKey feellike{{}, "feellike"};

  // The saved cities: a pretty-printed JSON array, one object per city keyed by column name.
  static constexpr AppGroupJsonKey locationData{{}, "Key_LocationData"};

  static constexpr std::array<AppGroupTextKey, 13> snapshot = {
      latitude,           longitude,       location,
      temperatureNumber,  temperatureUint, currentWeatherDescription,
      currentWeatherIcon, humidity,        rain,
      temperatureRange,   airAQI,          wind,
      feellike,
  };

  // The shared location and unit, the part of the snapshot the widgets read.
  static constexpr std::array<AppGroupTextKey, 4> placeAndUnit = {latitude, longitude,
                                                                  temperatureUint, location};

  struct Entry {
    std::string_view name;
    AppGroupValue form;
  };
  static constexpr std::size_t kCount = snapshot.size() + 1;

  // The whole table: the snapshot in field order, then the saved cities.
  static constexpr std::array<Entry, kCount> all() {
    std::array<Entry, kCount> entries{};
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
      entries[i] = {snapshot[i].name(), AppGroupValue::Text};
    }
    entries[snapshot.size()] = {locationData.name(), AppGroupValue::JsonText};
    return entries;
  }

  static constexpr bool namesAreUnique() {
    const auto entries = all();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      for (std::size_t j = i + 1; j < entries.size(); ++j) {
        if (entries[i].name == entries[j].name) return false;
      }
    }
    return true;
  }
};

static_assert(AppGroupKeys::namesAreUnique(), "two app-group keys share a name");

template <AppGroupValue Form>
consteval AppGroupKey<Form>::AppGroupKey(const char* name) : name_(name) {
  bool declared = false;
  for (const auto& entry : AppGroupKeys::all()) {
    if (entry.name == name_ && entry.form == Form) declared = true;
  }
  // Reaching this throw in a constant evaluation is what makes a stray key fail to compile.
  if (!declared) throw "not an app-group key of this form";
}

}  // namespace corvane::shared
