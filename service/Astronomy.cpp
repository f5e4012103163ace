#include "service/Astronomy.h"

#include <cmath>
#include <numbers>

#include "service/LocalTime.h"

namespace corvane::service {

namespace {

constexpr double kSynodicMonthDays = 29.530588853;
// A new moon: 2000-01-06 18:14 UTC.
constexpr double kReferenceNewMoon = 947182440.0;

double radians(double degrees) {
  return degrees * std::numbers::pi / 180.0;
}
double degrees(double rad) {
  return rad * 180.0 / std::numbers::pi;
}

double positiveModulo(double value, double modulus) {
  double r = std::fmod(value, modulus);
  return r < 0 ? r + modulus : r;
}

struct SolarTerms {
  double declination;     // radians
  double equationOfTime;  // minutes
};

// Fractional-year series of the sun's declination and the equation of time.
SolarTerms solarTerms(double atSeconds) {
  CivilTime t = civilTime(static_cast<std::int64_t>(std::floor(atSeconds)), 0);
  std::int64_t yearStart = daysFromCivil(t.year, 1, 1);
  bool leap = (t.year % 4 == 0 && t.year % 100 != 0) || t.year % 400 == 0;
  double dayOfYear = atSeconds / 86400.0 - static_cast<double>(yearStart);
  double g = 2 * std::numbers::pi / (leap ? 366.0 : 365.0) * dayOfYear;
  SolarTerms terms{};
  terms.equationOfTime = 229.18 * (0.000075 + 0.001868 * std::cos(g) - 0.032077 * std::sin(g) -
                                   0.014615 * std::cos(2 * g) - 0.040849 * std::sin(2 * g));
  terms.declination = 0.006918 - 0.399912 * std::cos(g) + 0.070257 * std::sin(g) -
                      0.006758 * std::cos(2 * g) + 0.000907 * std::sin(2 * g) -
                      0.002697 * std::cos(3 * g) + 0.00148 * std::sin(3 * g);
  return terms;
}

}  // namespace

double Astronomy::sunElevationDegrees(double atSeconds, double latitude, double longitude) {
  SolarTerms terms = solarTerms(atSeconds);
  double utcMinutes = positiveModulo(atSeconds, 86400.0) / 60.0;
  double trueSolarMinutes = utcMinutes + terms.equationOfTime + 4.0 * longitude;
  double hourAngle = radians(trueSolarMinutes / 4.0 - 180.0);
  double lat = radians(latitude);
  double cosZenith = std::sin(lat) * std::sin(terms.declination) +
                     std::cos(lat) * std::cos(terms.declination) * std::cos(hourAngle);
  cosZenith = std::fmax(-1.0, std::fmin(1.0, cosZenith));
  return 90.0 - degrees(std::acos(cosZenith));
}

Astronomy::Events Astronomy::sunEvents(double dateUtcMidnight, double latitude, double longitude) {
  // Solve at the place's approximate solar noon of the date.
  double noon = dateUtcMidnight + (720.0 - 4.0 * longitude) * 60.0;
  SolarTerms terms = solarTerms(noon);
  double lat = radians(latitude);
  // 90.833 degrees: refraction and the sun's radius.
  double cosHourAngle = std::cos(radians(90.833)) / (std::cos(lat) * std::cos(terms.declination)) -
                        std::tan(lat) * std::tan(terms.declination);
  Events events;
  if (cosHourAngle < -1.0 || cosHourAngle > 1.0) return events;
  double hourAngle = degrees(std::acos(cosHourAngle));
  double riseMinutes = 720.0 - 4.0 * (longitude + hourAngle) - terms.equationOfTime;
  double setMinutes = 720.0 - 4.0 * (longitude - hourAngle) - terms.equationOfTime;
  events.rise = dateUtcMidnight + riseMinutes * 60.0;
  events.set = dateUtcMidnight + setMinutes * 60.0;
  return events;
}

double Astronomy::moonAgeDays(double atSeconds) {
  return positiveModulo((atSeconds - kReferenceNewMoon) / 86400.0, kSynodicMonthDays);
}

namespace {

// Phase index 0..7: new, waxing crescent, first quarter, waxing gibbous, full, waning gibbous,
// last quarter, waning crescent. The four principal phases are a day either side of the
// exact moment.
int phaseIndex(double ageDays) {
  double quarter = kSynodicMonthDays / 4.0;
  for (int principal = 0; principal <= 4; ++principal) {
    if (std::fabs(ageDays - principal * quarter) <= 1.0) return (principal % 4) * 2;
  }
  return static_cast<int>(ageDays / quarter) * 2 + 1;
}

}  // namespace

std::string Astronomy::moonPhaseName(double ageDays) {
  static const char* const names[] = {"New Moon",       "Waxing Crescent", "First Quarter",
                                      "Waxing Gibbous", "Full Moon",       "Waning Gibbous",
                                      "Last Quarter",   "Waning Crescent"};
  return names[phaseIndex(ageDays)];
}

std::string Astronomy::moonPhaseCode(double ageDays) {
  static const char* const codes[] = {"N", "WXC", "FQ", "WXG", "F", "WNG", "LQ", "WNC"};
  return codes[phaseIndex(ageDays)];
}

Astronomy::Events Astronomy::moonEvents(double dayStart, double longitude) {
  // The moon's hour angle runs like the sun's, held back by the phase: at new moon it
  // transits at solar noon, at full moon at midnight. It rises six hours before transit and
  // sets six hours after, which is plausible away from the poles.
  constexpr double ratePerHour = 1.0 - 1.0 / kSynodicMonthDays;
  auto lunarHour = [&](double t) {
    double solarHour = positiveModulo(t, 86400.0) / 3600.0 + longitude / 15.0;
    return positiveModulo(solarHour - 24.0 * moonAgeDays(t) / kSynodicMonthDays, 24.0);
  };
  auto firstAfterStart = [&](double target) -> std::optional<double> {
    double hours = positiveModulo(target - lunarHour(dayStart), 24.0) / ratePerHour;
    double at = dayStart + hours * 3600.0;
    if (at >= dayStart + 86400.0) return std::nullopt;
    return at;
  };
  Events events;
  events.rise = firstAfterStart(6.0);
  events.set = firstAfterStart(18.0);
  return events;
}

}  // namespace corvane::service
