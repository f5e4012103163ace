// A saved-cities database file that may be damaged, read through every read the app makes.
#include "Corvane/foundation/DatabaseUtility.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvane::fuzz::silenceConsole();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  using corvane::app::DatabaseUtility;
  const fs::path folder = corvane::fuzz::scratchFolder() / "container";
  std::error_code ignored;
  fs::remove_all(folder, ignored);  // with any journal the last input left
  fs::create_directories(folder);
  corvane::fuzz::writeFile(folder / DatabaseUtility::kFileName, corvane::fuzz::text(data, size));
  DatabaseUtility database([&folder] { return std::optional<fs::path>(folder); });
  (void)database.readAllCities();
  (void)database.cityCount();
  const std::int64_t current = database.currentCityId();
  (void)database.cityRow(current);
  if (auto device = database.deviceLocationRowId(); device && *device)
    (void)DatabaseUtility::isDeviceLocationRow(database.cityRow(**device));
  return 0;
}
