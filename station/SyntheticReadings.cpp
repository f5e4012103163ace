/*
 * Computes repeatable sensor values from a time in seconds and formats them as the notified text;
 * a bad sensor instead cycles through fixed non-numeric texts by reading index.
 */
#include "station/SyntheticReadings.h"

#include <cmath>
#include <cstdio>

namespace corvane::station {

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr const char* kBadTexts[] = {"nan,40", "inf,41", "abc,42", "1e999,43", "-inf,44"};
}  // namespace

double SyntheticReadings::temperatureCelsiusAt(double seconds) const {
  // An hour-long swing of four degrees with a small five-minute ripple, in tenths.
  const double value =
      22.0 + 4.0 * std::sin(kTwoPi * seconds / 3600.0) + 0.5 * std::sin(kTwoPi * seconds / 300.0);
  // Rounded to tenths to match the one decimal printed: at 900 s the hourly term peaks and the
  // ripple is at zero, giving 26.0.
  return std::round(value * 10.0) / 10.0;
}

int SyntheticReadings::humidityPercentAt(double seconds) const {
  // Swings 10 around 48 over 90 minutes, rounded to a whole percent: at 1350 s it reads 58.
  return static_cast<int>(std::lround(48.0 + 10.0 * std::sin(kTwoPi * seconds / 5400.0)));
}

std::string SyntheticReadings::textAt(double seconds, int index) const {
  if (notNumbers_) {
    const int count = static_cast<int>(sizeof kBadTexts / sizeof kBadTexts[0]);
    // The modulo is made non-negative, so a negative index still picks a text; index 5 comes back
    // round to the first.
    return kBadTexts[((index % count) + count) % count];
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f,%d", temperatureCelsiusAt(seconds),
                humidityPercentAt(seconds));
  return text;
}

}  // namespace corvane::station
