#pragma once

#include <optional>
#include <string>

namespace corvane::service {

// Sun and moon for the synthetic documents: good to a few minutes for the sun, to within a
// day for the moon's phase (mean synodic month). Pure functions; instants are seconds since
// the Unix epoch (UTC), angles in degrees, east longitudes positive.
class Astronomy {
 public:
  // Height of the sun's centre above the horizon.
  static double sunElevationDegrees(double atSeconds, double latitude, double longitude);

  struct Events {
    std::optional<double> rise;  // nothing on a day without the event (polar day or night)
    std::optional<double> set;
  };
  // Sunrise and sunset of the civil date that starts at `dateUtcMidnight` (00:00 UTC of the
  // date that is the local date of the place).
  static Events sunEvents(double dateUtcMidnight, double latitude, double longitude);

  // The moon's age in days since the last new moon, 0 <= age < 29.53.
  static double moonAgeDays(double atSeconds);
  // "New Moon", "Waxing Crescent", ... "Waning Crescent", and the matching short code.
  static std::string moonPhaseName(double ageDays);
  static std::string moonPhaseCode(double ageDays);
  // Moonrise and moonset within [dayStart, dayStart + 86400). The moon rises about 50 minutes
  // later each day, so some days have no rise or no set.
  static Events moonEvents(double dayStart, double longitude);
};

}  // namespace corvane::service
