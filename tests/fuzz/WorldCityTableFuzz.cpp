// The world-city table's text, read leniently and checked strictly, with every coordinate.
#include "platform/location/WorldCityTable.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using corvane::location::WorldCityTable;
  const std::string_view text = corvane::fuzz::text(data, size);
  (void)WorldCityTable::checkForm(text);
  auto table = WorldCityTable::fromText(std::string(text));
  if (!table) return 0;
  for (const auto& record : (*table)->records()) {
    (void)record.latitude();
    (void)record.longitude();
  }
  return 0;
}
