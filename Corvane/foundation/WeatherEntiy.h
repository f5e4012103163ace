#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvane::app {

// One optional field per value column of the saved-cities table ("Weather", columns 2 to 32),
// named and typed like the column. The app passes rows around as column-keyed objects (see
// DatabaseUtility), so nothing builds one of these today; it is kept as the typed mirror of
// the table. A plain value; every field starts empty.
struct WeatherEntiy {
  std::optional<double> latitude;
  std::optional<double> longitude;
  std::optional<std::string> location_city;
  std::optional<std::string> location_country;
  std::optional<std::string> location_detail;
  std::optional<bool> is_current_location;
  std::optional<bool> is_show_location_detail;
  std::optional<bool> is_bluetooth_device;
  std::optional<bool> is_show_widget;
  std::optional<bool> is_show_watch;
  std::optional<bool> is_show_current;
  std::optional<double> temperature_current;
  std::optional<double> temperature_max;
  std::optional<double> temperature_min;
  std::optional<std::string> temperature_uint;
  std::optional<std::string> weather_description;
  std::optional<std::string> weather_icon;
  std::optional<double> humidity;
  std::optional<double> rain_chance;
  std::optional<std::string> wind;
  std::optional<double> precipitation;
  std::optional<double> pressure;
  std::optional<double> visibility;
  std::optional<std::int64_t> uv_index;
  std::optional<std::int64_t> air_quality_idx;
  std::optional<std::int64_t> pollutant_pm25;
  std::optional<std::int64_t> pollutant_pm10;
  std::optional<std::int64_t> pollutant_no2;
  std::optional<std::int64_t> pollutant_so2;
  std::optional<std::int64_t> pollutant_ozone;
  std::optional<double> pollutant_co;
};

}  // namespace corvane::app
