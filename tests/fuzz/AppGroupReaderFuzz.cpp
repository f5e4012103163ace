// The app group's defaults as the extensions read them: the file as another process left it,
// and each value the extensions take for a JSON document.
#include "CorvaneShared/AppGroupKeys.h"
#include "CorvaneShared/AppGroupReader.h"
#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/DeviceDirectory.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvane::fuzz::silenceConsole();
  corvane::fuzz::useScratchDeviceDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  using corvane::shared::AppGroupKeys;
  using corvane::shared::AppGroupReader;
  // A fresh folder each time: a file the reader refuses is moved aside beside it.
  const fs::path folder = corvane::foundation::DeviceDirectory::appGroupDir(
      corvane::shared::ServiceSettings::current().appGroup);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder, ignored);
  corvane::fuzz::writeFile(folder / "defaults.json", corvane::fuzz::text(data, size));
  for (const auto key : AppGroupKeys::snapshot) (void)AppGroupReader::string(key);
  (void)AppGroupReader::loadJSON(AppGroupKeys::locationData).renderCompact();
  return 0;
}
