#pragma once

#include <string>

namespace corvane::station {

// The station's sensor: a temperature and a humidity that drift slowly with time, as the
// "temperature,humidity" text the station notifies ("22.4,47"). With `notNumbers` the
// readings are texts the app must not take for numbers ("nan,40", "inf,41"...). Pure.
class SyntheticReadings {
 public:
  explicit SyntheticReadings(bool notNumbers = false) : notNumbers_(notNumbers) {}

  double temperatureCelsiusAt(double seconds) const;
  int humidityPercentAt(double seconds) const;
  // The text notified at `seconds`; the n-th reading of a bad sensor is the n-th bad text.
  std::string textAt(double seconds, int index) const;

 private:
  bool notNumbers_;
};

}  // namespace corvane::station
