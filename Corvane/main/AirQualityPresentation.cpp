/*
 * Builds the air-quality panel's two texts from a reading, with whole numbers and the CO decimal
 * formatted by the shared number-text helpers.
 */
#include "Corvane/main/AirQualityPresentation.h"

#include "CorvaneShared/NumberText.h"

namespace corvane::app {

using shared::decimalText;
using shared::integerText;

std::string airQualityTitle(std::int64_t index) {
  return "AQI " + integerText(index);
}

std::string pollutantText(const AirQualityReading& reading) {
  // Each value follows its label and two spaces, and neighbours are four spaces apart; the "\r"
  // after PM10 splits the text into two rows.
  return "PM 2.5 :  " + integerText(reading.pm25) + "    PM 10 :  " + integerText(reading.pm10) +
         "\r" + "NO2 :  " + integerText(reading.no2) + "    SO2 :  " + integerText(reading.so2) +
         "    O3 :  " + integerText(reading.ozone) + "    CO :  " + decimalText(reading.co);
}

}  // namespace corvane::app
