#pragma once

#include <cstdint>
#include <string>

#include "CorvaneShared/AirQualityAnswer.h"

namespace corvane::app {

// The readings, the first source's rule and the lowering are the same in every deliverable.
using shared::AirQualityReading;
using shared::FirstSourceOutcome;
using shared::firstSourceOutcome;
using shared::loweredSecondSourceIndex;
using shared::readFirstAirQuality;
using shared::readSecondAirQuality;

// The panel's texts.
std::string airQualityTitle(std::int64_t index);  // "AQI 57"
// Two lines joined by a carriage return: PM2.5 and PM10, then NO2, SO2, ozone and CO.
std::string pollutantText(const AirQualityReading& reading);

// The largest index on the panel's scale.
inline constexpr double kAirQualityScaleMaximum = 600;

}  // namespace corvane::app
