#pragma once

#include <string>

#include "Corvane/foundation/DatabaseUtility.h"

namespace corvane::bench {

// The saved city number `i` of a benchmark's table: plausible values, places spread over the
// world.
inline app::CityValues benchCity(int i) {
  app::CityValues values;
  values.latitude = -60.0 + (i % 120);
  values.longitude = -180.0 + (i * 7 % 360);
  values.location_city = "City " + std::to_string(i);
  values.location_country = "Country";
  values.location_detail = "District " + std::to_string(i);
  values.is_show_widget = true;
  values.temperature_current = 12.5;
  values.temperature_uint = "metric";
  values.weather_description = "Partly Cloudy";
  values.weather_icon = "30";
  values.wind = "NNE 11 km/h";
  return values;
}

}  // namespace corvane::bench
