// A placed widget's configuration as the widget extension receives it: the archived intent
// the host stored, unarchived and archived again.
#include "CorvaneShared/DynamicConfigurationIntent.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvane::fuzz::silenceConsole();
  corvane::shared::DynamicConfigurationIntent::registerClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using corvane::shared::DynamicConfigurationIntent;
  const auto intent = DynamicConfigurationIntent::unarchive(corvane::fuzz::text(data, size));
  (void)DynamicConfigurationIntent::archive(intent);
  return 0;
}
