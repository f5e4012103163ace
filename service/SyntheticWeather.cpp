#include "service/SyntheticWeather.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "service/Astronomy.h"
#include "service/ClimateGrid.h"

namespace corvane::service {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kHour = 3600.0;
constexpr double kDay = 86400.0;

std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// Uniform in [0, 1) for the lattice point `i` of the noise stream `seed`.
double lattice(std::uint64_t seed, std::int64_t i) {
  return static_cast<double>(mix(seed ^ mix(static_cast<std::uint64_t>(i))) >> 11) * 0x1.0p-53;
}

// Smooth value noise in [0, 1): lattice values joined by a smoothstep.
double smoothNoise(std::uint64_t seed, double x) {
  double cell = std::floor(x);
  double f = x - cell;
  double s = f * f * (3 - 2 * f);
  auto i = static_cast<std::int64_t>(cell);
  return lattice(seed, i) * (1 - s) + lattice(seed, i + 1) * s;
}

// Independent noise streams of one place.
enum Stream : std::uint64_t {
  kClimate = 1,
  kSynoptic,
  kCloud,
  kWet,
  kWind,
  kWindDirection,
  kPressure,
  kConvection,
  kParticles,
  kGases,
  kRegion,
};

std::uint64_t stream(const Place& place, Stream s) {
  return mix(place.seed() + s);
}

double clamp01(double v) {
  return std::clamp(v, 0.0, 1.0);
}

// +1 at the height of the local summer, -1 in winter; flat at the equator.
double season(double latitude, double atSeconds) {
  // Days since 2000-01-01; the northern summer peaks around 20 July (day 201).
  double days = atSeconds / kDay - 10957.0;
  double phase = std::cos(2 * kPi * (days - 201.0) / 365.2422);
  return latitude >= 0 ? phase : -phase;
}

double localSolarHour(double atSeconds, double longitude) {
  double h = std::fmod(atSeconds / kHour + longitude / 15.0, 24.0);
  return h < 0 ? h + 24.0 : h;
}

// The monthly mean temperature of a place swings around its annual mean by up to its half
// range: +halfRange at the height of summer, -halfRange in winter. Fitted to the climate
// normals of a few dozen cities from the tropics to the subarctic; what it knows of a place
// comes from the climate grid.
struct SeasonalClimate {
  double annualMeanC = 0;
  double halfRangeC = 0;
};

SeasonalClimate seasonalClimate(double latitude, double longitude) {
  const ClimateCell cell = ClimateGrid::shared().at(latitude, longitude);
  // How continental the air is: land where it comes from, and land between the place and
  // the western sea. 0 is open ocean.
  const double continental = std::clamp(0.27 * cell.landAround + 0.38 * cell.landUpwind +
                                            0.67 * (1.0 - std::exp(-cell.landWestwardKm / 4300.0)),
                                        0.0, 1.0);
  const double strongly = std::pow(continental, 1.63);
  // Past the polar circles the fit has no cities; the cold deepens steadily instead.
  const double absLatitude = std::fabs(latitude);
  const double x = std::min(absLatitude, 66.0) / 90.0;
  const double polar = std::max(absLatitude - 66.0, 0.0);
  // Deserts of the subtropics run hot, the more so the more land around them.
  const double desert = cell.landAround * std::exp(-std::pow((absLatitude - 26.9) / 10.0, 2));
  // The North Atlantic keeps Iceland's and northwest Europe's winters mild.
  const double drift = (1.0 - continental) * std::exp(-std::pow((latitude - 62.0) / 10.0, 2)) *
                       std::exp(-std::pow((longitude + 10.0) / 25.0, 2));
  // Mountain air cools by about 5 degrees per kilometre.
  constexpr double kLapseCPerMetre = 5.0 / 1000.0;

  SeasonalClimate climate;
  climate.annualMeanC = 26.8 - 47.6 * x * x - 22.9 * strongly * x * x -
                        8.9 * continental * x * (1.0 - x) + 7.8 * desert + 7.5 * drift -
                        1.2 * polar - kLapseCPerMetre * std::max(cell.elevationMetres, 0.0);
  climate.halfRangeC = std::max(0.5 + 28.0 * x * x + 2.7 * strongly * x + 28.0 * strongly * x * x +
                                    5.1 * desert - 17.3 * drift,
                                0.5);
  return climate;
}

double cloudAt(const Place& place, double t) {
  double wetSeason =
      0.08 * season(place.latitude(), t) * (std::fabs(place.latitude()) < 35 ? 1 : -1);
  return clamp01(smoothNoise(stream(place, kCloud), t / (7 * kHour)) * 1.35 - 0.2 + wetSeason);
}

double pressureAt(const Place& place, double t) {
  return 1013.0 + 14.0 * (smoothNoise(stream(place, kPressure), t / (30 * kHour)) * 2 - 1);
}

double dewPoint(double tempC, double rh) {
  // Magnus formula.
  constexpr double a = 17.27;
  constexpr double b = 237.7;
  double g = a * tempC / (b + tempC) + std::log(std::max(rh, 1.0) / 100.0);
  return b * g / (a - g);
}

}  // namespace

Place Place::fromDegrees(double latitude, double longitude) {
  Place p;
  p.latitudeTenths = static_cast<int>(std::lround(latitude * 10.0));
  p.longitudeTenths = static_cast<int>(std::lround(longitude * 10.0));
  return p;
}

std::uint64_t Place::seed() const {
  auto lat = static_cast<std::uint64_t>(static_cast<std::int64_t>(latitudeTenths) + 900);
  auto lon = static_cast<std::uint64_t>(static_cast<std::int64_t>(longitudeTenths) + 1800);
  return mix(lat * 4000 + lon);
}

Conditions SyntheticWeather::at(const Place& place, double t) {
  double lat = place.latitude();
  double lon = place.longitude();
  Conditions c;

  c.cloudCover = cloudAt(place, t);
  double wet = smoothNoise(stream(place, kWet), t / (5 * kHour));
  double rainPotential = clamp01((c.cloudCover - 0.6) / 0.4) * (0.1 + 0.9 * wet);
  c.precipChance = static_cast<int>(std::lround(rainPotential * 10.0)) * 10;

  // Temperature: the place's climate and the season of its hemisphere, a few days' swings,
  // and the daily cycle, which clouds damp.
  const SeasonalClimate climate = seasonalClimate(lat, lon);
  double annualMean = climate.annualMeanC + 1.0 * (lattice(stream(place, kClimate), 0) - 0.5);
  double amplitude = climate.halfRangeC;
  // Weather systems swing the temperature by a few degrees in the tropics, by up to eight
  // in the middle latitudes.
  const double synopticRange = 2.0 + 6.0 * std::min(std::fabs(lat) / 45.0, 1.0);
  double synoptic = synopticRange * (smoothNoise(stream(place, kSynoptic), t / (2.5 * kDay)) - 0.5);
  double solarHour = localSolarHour(t, lon);
  double daily = std::cos(2 * kPi * (solarHour - 15.0) / 24.0);
  double dailyAmplitude = 2.0 + 4.0 * (1.0 - c.cloudCover);
  c.temperatureC = annualMean + amplitude * season(lat, t) + synoptic + dailyAmplitude * daily;

  double elevation = Astronomy::sunElevationDegrees(t, lat, lon);
  c.daylight = elevation > -0.833;

  c.relativeHumidity =
      std::clamp(52.0 + 30.0 * c.cloudCover + 15.0 * rainPotential - 14.0 * daily, 12.0, 100.0);
  c.dewPointC = dewPoint(c.temperatureC, c.relativeHumidity);

  double gust = smoothNoise(stream(place, kWind), t / (9 * kHour));
  c.windKmh = 3.0 + 30.0 * gust * gust + 6.0 * rainPotential;
  c.windDirectionDegrees =
      static_cast<int>(
          std::lround(smoothNoise(stream(place, kWindDirection), t / (20 * kHour)) * 720.0)) %
      360;
  c.feelsLikeC = SyntheticWeather::feelsLike(c.temperatureC, c.relativeHumidity, c.windKmh);

  c.pressureHpa = pressureAt(place, t);
  double change = c.pressureHpa - pressureAt(place, t - 3 * kHour);
  c.pressureTendency = change > 0.5 ? 1 : (change < -0.5 ? 2 : 0);

  c.thundery =
      c.temperatureC >= 20.0 && smoothNoise(stream(place, kConvection), t / (6 * kHour)) > 0.6;
  c.precipRateMm = c.precipChance >= 50 ? 0.2 + 4.0 * wet * (c.precipChance - 40) / 60.0 : 0.0;
  if (c.thundery && c.precipRateMm > 0) c.precipRateMm *= 2.0;

  double sun = std::max(0.0, std::sin(elevation * kPi / 180.0));
  c.uvIndex = static_cast<int>(std::lround(12.5 * sun * sun * (1.0 - 0.7 * c.cloudCover)));

  if (c.relativeHumidity >= 97 && c.windKmh < 8) {
    c.visibilityKm = 0.5;
  } else if (c.precipRateMm > 0) {
    c.visibilityKm = 6.0;
  } else {
    c.visibilityKm = 16.1 - 8.0 * c.cloudCover * c.cloudCover;
  }
  return c;
}

double SyntheticWeather::feelsLike(double tempC, double rh, double windKmh) {
  // Both indices are fits over a range of measured conditions; outside it they say nothing
  // true, so the air temperature stands.
  if (tempC >= 27 && rh >= 40) {
    // Heat index (Rothfusz), computed in Fahrenheit. Its table ends at 58 degrees (137 F):
    // past that every answer is "dangerous" and the regression runs away.
    double f = fahrenheit(tempC);
    double hi = -42.379 + 2.04901523 * f + 10.14333127 * rh - 0.22475541 * f * rh -
                6.83783e-3 * f * f - 5.481717e-2 * rh * rh + 1.22874e-3 * f * f * rh +
                8.5282e-4 * f * rh * rh - 1.99e-6 * f * f * rh * rh;
    constexpr double kHeatIndexTopC = 58.0;
    return std::clamp((hi - 32.0) * 5.0 / 9.0, tempC, std::max(tempC, kHeatIndexTopC));
  }
  if (tempC <= 10 && windKmh > 4.8) {
    // Wind chill (the North American formula), in Celsius and km/h.
    double v = std::pow(windKmh, 0.16);
    return std::min(tempC, 13.12 + 0.6215 * tempC - 11.37 * v + 0.3965 * tempC * v);
  }
  return tempC;
}

std::string SyntheticWeather::phrase(const Conditions& c, PhraseKind kind) {
  bool freezing = c.temperatureC <= 0.5;
  bool observation = kind == PhraseKind::Observation;
  if (c.precipChance >= 70) {
    if (freezing) return "Snow";
    return c.thundery ? "Thunderstorms" : "Rain";
  }
  if (c.precipChance >= 50) {
    if (freezing) return observation ? "Flurries" : "Chance Snow";
    if (c.thundery) return "Scattered Thunderstorms";
    return observation ? "Light Rain" : "Showers";
  }
  if (c.precipChance >= 30 && !observation) return freezing ? "Chance Snow" : "Chance Rain";
  if (c.visibilityKm < 1.0) return "Fog";
  if (c.cloudCover < 0.2) return c.daylight ? "Sunny" : "Clear";
  if (c.cloudCover < 0.4) {
    if (observation) return "Fair";
    return c.daylight ? "Mostly Sunny" : "Mostly Clear";
  }
  if (c.cloudCover < 0.6) return "Partly Cloudy";
  if (c.cloudCover < 0.85) return "Mostly Cloudy";
  return "Cloudy";
}

const char* SyntheticWeather::cardinalDirection(int degrees) {
  static const char* const points[] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                       "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
  int normalized = ((degrees % 360) + 360) % 360;
  return points[static_cast<int>(std::lround(normalized / 22.5)) % 16];
}

Pollution SyntheticWeather::pollutionAt(const Place& place, double t) {
  // Busier regions get a higher base load; the load drifts over about a day.
  double lat = place.latitude();
  double lon = place.longitude();
  bool denseBelt = lat > 18 && lat < 45 && lon > 68 && lon < 125;
  double base = 6.0 + 22.0 * lattice(stream(place, kRegion), 0) + (denseBelt ? 25.0 : 0.0);
  double drift = 0.4 + 1.2 * smoothNoise(stream(place, kParticles), t / (20 * kHour));
  double gases = smoothNoise(stream(place, kGases), t / (16 * kHour));
  double elevation = Astronomy::sunElevationDegrees(t, lat, lon);
  Pollution p;
  p.pm25 = base * drift;
  p.pm10 = p.pm25 * (1.3 + 0.5 * gases);
  p.no2 = 4.0 + 0.6 * base * gases + 10.0 * drift;
  p.so2 = 1.0 + 0.15 * base * (1.0 - gases);
  p.ozone = 18.0 + 50.0 * std::max(0.0, std::sin(elevation * kPi / 180.0)) + 20.0 * gases;
  p.coMg = 0.15 + 0.02 * base * drift;
  return p;
}

}  // namespace corvane::service
