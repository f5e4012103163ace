#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/bluetooth/CentralBackend.h"

namespace corvane::app {

// What the device screen shows for a station's "temperature,humidity" text.
struct StationReading {
  std::string temperature;  // as received (Celsius) or whole degrees Fahrenheit
  std::string humidity;     // as received
};

// The longest reading a station sends is a few bytes ("-12.5,100"); anything longer than
// this is refused before it is shown or printed.
inline constexpr std::size_t kMaximumReadingBytes = 64;

// The station's value bytes as text: UTF-8 as it came, "0,0" for bytes that are not UTF-8.
std::string stationText(const bluetooth::Bytes& value);

// The labels for a notified text, or nullopt when the labels must stay as they are: the text
// is longer than kMaximumReadingBytes or has other than two comma-separated parts, or its
// temperature is a number that is not finite, or (in Fahrenheit) not a number or too large for
// a whole number. Celsius shows
// the temperature text as received; Fahrenheit shows trunc(°C × 1.8 + 32). Pure.
std::optional<StationReading> stationReading(std::string_view text, bool fahrenheit);

}  // namespace corvane::app
