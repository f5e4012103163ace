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

double gaussian(double v) {
  return std::exp(-v * v);
}

// 0 below `low`, 1 above `high`, smooth between.
double smoothstep(double v, double low, double high) {
  const double s = clamp01((v - low) / (high - low));
  return s * s * (3 - 2 * s);
}

// What the synthetic weather knows of a place's climate, from the climate grid. The monthly
// mean temperature swings around its annual mean by up to its half range: +halfRange at the
// height of summer, -halfRange in winter. Fitted to the climate normals of some sixty cities
// from the tropics to the subarctic.
struct PlaceClimate {
  double annualMeanC = 0;
  double halfRangeC = 0;
  // Deserts: little cloud, dry air, rare rain all year. 0..1.
  double arid = 0;
  // Dry summers and wet winters of the subtropical west coasts and the Mediterranean. 0..1.
  double drySummer = 0;
  // Tropical coasts along a cold current: cool, overcast and rainless. 0..1.
  double coldCoast = 0;
  // Relative humidity that desert air lacks, percent.
  double dryAirPercent = 0;
  // How much the rain keeps to summer: most where the monsoon brings it, negative where
  // winter is the wet season.
  double rainSeason = 0;
};

PlaceClimate placeClimate(double latitude, double longitude) {
  const ClimateGrid& grid = ClimateGrid::shared();
  const ClimateCell cell = grid.at(latitude, longitude);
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
  const bool south = latitude < 0;
  // Deserts of the subtropics run hot, the more so the more land around them.
  const double desert = cell.landAround * gaussian((absLatitude - 26.9) / 10.0);
  // The North Atlantic keeps Iceland's and northwest Europe's winters mild.
  const double drift = (1.0 - continental) * gaussian((latitude - 62.0) / 10.0) *
                       gaussian((longitude + 10.0) / 25.0);
  // Mountain air cools by about 5 degrees per kilometre.
  constexpr double kLapseCPerMetre = 5.0 / 1000.0;
  const double elevation = std::max(cell.elevationMetres, 0.0);

  // Land 1000 and 2000 km to the west and 1000 km to the east tell the sides of a continent
  // apart: west coasts face an open ocean, east coasts have a continent behind them.
  const double kmPerDegree = 111.2 * std::max(std::cos(latitude * kPi / 180.0), 0.2);
  const double landWest = std::max(grid.at(latitude, longitude - 1000.0 / kmPerDegree).landAround,
                                   grid.at(latitude, longitude - 2000.0 / kmPerDegree).landAround);
  const double landWestNear = grid.at(latitude, longitude - 1000.0 / kmPerDegree).landAround;
  const double landEast = grid.at(latitude, longitude + 1000.0 / kmPerDegree).landAround;
  const double westCoast = (1.0 - clamp01(landWest / 0.45)) * clamp01(landEast / 0.5) *
                           std::exp(-cell.landWestwardKm / 300.0);
  const double eastCoast = clamp01(landWestNear / 0.6) * (1.0 - clamp01(landEast / 0.4));

  PlaceClimate climate;
  climate.arid = smoothstep(desert, 0.35, 0.55) * smoothstep(landEast, 0.4, 0.7);
  climate.drySummer =
      smoothstep(absLatitude, 28, 32) * (1.0 - smoothstep(absLatitude, 44, 48)) *
      std::max(
          std::exp(-cell.landWestwardKm / 600.0) * (1.0 - smoothstep(cell.landUpwind, 0.2, 0.5)) *
              (1.0 - smoothstep(landWestNear, 0.3, 0.6)),
          // The Mediterranean Sea's own basin, dry in summer with land all around.
          south ? 0.0 : smoothstep(longitude, -12, -6) * (1.0 - smoothstep(longitude, 38, 44)));
  climate.coldCoast = westCoast * gaussian((absLatitude - 15.0) / 9.0);
  // Desert air is dry, the more so the farther from the sea.
  climate.dryAirPercent =
      30.0 * climate.arid * (1.0 - 0.5 * std::exp(-cell.landWestwardKm / 400.0));
  // Corrections to the fit above, each a regime the first fit missed:
  // the southern subtropics, cooler than the northern ones for their oceans;
  const double southern = south ? gaussian((absLatitude - 28.0) / 14.0) : 0.0;
  // cold currents along tropical and subtropical west coasts;
  const double coolCoast = westCoast * gaussian((absLatitude - 35.0) / 8.0);
  // the mild, even climate of mid-latitude west coasts;
  const double maritime = westCoast * gaussian((absLatitude - 50.0) / 12.0);
  // the cold winters and hot summers that continental air brings to the east coasts of the
  // northern continents, and the milder ones of the southern east coasts;
  const double eastNorth = south ? 0.0 : eastCoast * gaussian((absLatitude - 38.0) / 14.0);
  const double eastSouth = south ? eastCoast * gaussian((absLatitude - 30.0) / 12.0) : 0.0;
  // Atlantic air reaching far into eastern Europe, whose winters the land alone would make
  // Siberian;
  const double atlantic =
      south ? 0.0 : gaussian((latitude - 55.0) / 12.0) * gaussian((longitude - 35.0) / 22.0);
  // high plateaus of the middle latitudes, warmer than their height suggests (up to about
  // 2.5 km; the highest ones are as cold as their height);
  const double plateau = std::min(elevation, 1600.0) / 1000.0 *
                         (1.0 - smoothstep(elevation, 2500, 4000)) *
                         gaussian((absLatitude - 35.0) / 15.0);
  // and subtropical interiors, which the fit made too warm, the deserts among them with
  // too wide a season.
  const double subtropicalInland = strongly * gaussian((absLatitude - 27.0) / 8.0);
  const double dryInland = subtropicalInland * climate.arid;
  const double humidInland = subtropicalInland * (1.0 - climate.arid);

  // Summer brings the rain almost everywhere: convection over land, the monsoon in the
  // tropics. Mid-latitude west coasts get theirs from the winter storms instead.
  const double monsoon = gaussian((absLatitude - 12.0) / 14.0) * clamp01(cell.landAround / 0.5);
  climate.rainSeason =
      0.3 + 2.5 * monsoon * (1.0 - 0.7 * climate.arid) - 1.2 * maritime - 2.0 * climate.drySummer;

  climate.annualMeanC =
      26.8 - 47.6 * x * x - 22.9 * strongly * x * x - 8.9 * continental * x * (1.0 - x) +
      7.8 * desert + 7.5 * drift - 1.2 * polar - kLapseCPerMetre * elevation - 4.9 * southern -
      3.2 * climate.coldCoast - 1.4 * coolCoast - 1.0 * maritime - 4.3 * eastNorth +
      2.3 * eastSouth + 3.9 * atlantic + 2.1 * plateau - 5.2 * dryInland - 5.2 * humidInland +
      1.9 * climate.arid + 0.9 * climate.drySummer;
  climate.halfRangeC = std::max(
      0.5 + 28.0 * x * x + 2.7 * strongly * x + 28.0 * strongly * x * x + 5.1 * desert -
          17.3 * drift - 0.8 * southern + 1.5 * climate.coldCoast + 0.1 * coolCoast -
          2.9 * maritime + 6.2 * eastNorth - 1.7 * eastSouth - 3.5 * atlantic + 1.4 * plateau -
          7.9 * dryInland - 0.1 * humidInland + 3.2 * climate.arid + 0.6 * climate.drySummer,
      0.5);
  return climate;
}

double cloudAt(const Place& place, const PlaceClimate& climate, double t) {
  const double summer = season(place.latitude(), t);
  // The wet season is cloudier; dry summers are clear, and winters there the wetter for it.
  // Deserts are mostly clear; cold currents keep their coasts under a low overcast.
  const double shift = 0.05 * climate.rainSeason * summer -
                       0.18 * climate.drySummer * (1 + summer) - 0.3 * climate.arid +
                       0.2 * climate.coldCoast;
  return clamp01(smoothNoise(stream(place, kCloud), t / (7 * kHour)) * 1.35 - 0.2 + shift);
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

  const PlaceClimate climate = placeClimate(lat, lon);
  c.cloudCover = cloudAt(place, climate, t);
  double wet = smoothNoise(stream(place, kWet), t / (5 * kHour));
  // The overcast of cold coasts rarely rains.
  double rainPotential =
      clamp01((c.cloudCover - 0.6) / 0.4) * (0.1 + 0.9 * wet) * (1.0 - 0.7 * climate.coldCoast);
  c.precipChance = static_cast<int>(std::lround(rainPotential * 10.0)) * 10;

  // Temperature: the place's climate and the season of its hemisphere, a few days' swings,
  // and the daily cycle, which clouds damp.
  double annualMean = climate.annualMeanC + 1.0 * (lattice(stream(place, kClimate), 0) - 0.5);
  double amplitude = climate.halfRangeC;
  // Weather systems swing the temperature by a few degrees in the tropics, by up to eight
  // in the middle latitudes.
  const double synopticRange = 2.0 + 6.0 * std::min(std::fabs(lat) / 45.0, 1.0);
  double synoptic = synopticRange * (smoothNoise(stream(place, kSynoptic), t / (2.5 * kDay)) - 0.5);
  double solarHour = localSolarHour(t, lon);
  double daily = std::cos(2 * kPi * (solarHour - 15.0) / 24.0);
  // Dry air under a clear sky heats and cools the most between day and night.
  const double dryAir = std::max(climate.arid, climate.drySummer);
  double dailyAmplitude = 2.0 + (4.0 + 2.5 * dryAir) * (1.0 - c.cloudCover);
  c.temperatureC = annualMean + amplitude * season(lat, t) + synoptic + dailyAmplitude * daily;

  double elevation = Astronomy::sunElevationDegrees(t, lat, lon);
  c.daylight = elevation > -0.833;

  c.relativeHumidity = std::clamp(
      52.0 + 30.0 * c.cloudCover + 15.0 * rainPotential - 14.0 * daily - climate.dryAirPercent, 8.0,
      100.0);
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
  // Warm air holds more water: tropical downpours, thin polar snow.
  const double moisture = std::clamp(std::exp(0.035 * (c.temperatureC - 10.0)), 0.1, 1.4);
  c.precipRateMm =
      c.precipChance >= 50 ? (0.2 + 4.0 * wet * (c.precipChance - 40) / 60.0) * moisture : 0.0;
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
    // "Fair" is a day's word: the pictures it goes with are a sun's.
    if (!c.daylight) return "Mostly Clear";
    return observation ? "Fair" : "Mostly Sunny";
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
