// The weather station's notified value bytes, as the device screen reads them.
#include "Corvane/device/StationReading.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const corvane::bluetooth::Bytes value(data, data + size);
  const std::string text = corvane::app::stationText(value);
  for (bool fahrenheit : {false, true}) (void)corvane::app::stationReading(text, fahrenheit);
  return 0;
}
