#pragma once

#include <cstdint>
#include <string>

namespace corvane::service {

// A place as the clients ask for it: latitude and longitude on the 0.1-degree grid that the
// client's one-decimal URL text gives. Everything synthetic is a function of this grid cell.
struct Place {
  int latitudeTenths = 0;
  int longitudeTenths = 0;

  static Place fromDegrees(double latitude, double longitude);
  double latitude() const { return latitudeTenths / 10.0; }
  double longitude() const { return longitudeTenths / 10.0; }
  std::uint64_t seed() const;
};

// The weather at one instant, metric units: degrees Celsius, km/h, millimetres, hPa.
struct Conditions {
  double temperatureC = 0;
  double feelsLikeC = 0;
  double dewPointC = 0;
  double cloudCover = 0;    // 0..1
  int precipChance = 0;     // percent, multiple of 10
  double precipRateMm = 0;  // millimetres per hour
  double windKmh = 0;
  int windDirectionDegrees = 0;
  double relativeHumidity = 0;  // percent
  double pressureHpa = 0;
  int pressureTendency = 0;  // 0 steady, 1 rising, 2 falling
  double visibilityKm = 0;
  int uvIndex = 0;
  bool daylight = false;
  bool thundery = false;
};

// Air pollutants at one instant: micrograms per cubic metre, CO in milligrams.
struct Pollution {
  double pm25 = 0;
  double pm10 = 0;
  double no2 = 0;
  double so2 = 0;
  double ozone = 0;
  double coMg = 0;
};

// Plausible, repeatable weather: a deterministic function of the place and the instant,
// built from the place's climate (latitude, elevation, and how maritime or continental it is,
// from the climate grid), the season of the hemisphere, the sun's height, and smooth value
// noise seeded by the place. Pure and thread-safe.
class SyntheticWeather {
 public:
  static Conditions at(const Place& place, double atSeconds);
  static Pollution pollutionAt(const Place& place, double atSeconds);

  // A phrase the app's icon and phrase tables know ("Sunny", "Mostly Cloudy", "Rain", ...).
  // Observations say "Fair" and "Light Rain" where forecasts say "Mostly Sunny" and "Showers";
  // the words of a clear sky fit the hour: "Sunny" and "Fair" by day, "Clear" and "Mostly Clear"
  // by night.
  enum class PhraseKind { Forecast, Observation };
  static std::string phrase(const Conditions& conditions, PhraseKind kind);

  // How warm the air feels, Celsius: the heat index where it is hot and humid, the wind
  // chill where it is cold and windy, else the temperature itself. `rh` is in percent.
  static double feelsLike(double tempC, double rh, double windKmh);

  static const char* cardinalDirection(int degrees);
  static double fahrenheit(double celsius) { return celsius * 9.0 / 5.0 + 32.0; }
  static double milesPerHour(double kmh) { return kmh / 1.609344; }
  static double inches(double millimetres) { return millimetres / 25.4; }
};

}  // namespace corvane::service
