// ISO dates as the service writes them ("2024-05-01T08:30:00+08:00").
#include <cmath>
#include <cstdlib>

#include "Corvane/foundation/PublicFunction.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto seconds = corvane::app::PublicFunction::parseISODate(corvane::fuzz::text(data, size));
  if (seconds && !std::isfinite(*seconds)) std::abort();
  return 0;
}
