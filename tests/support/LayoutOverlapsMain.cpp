// layout-overlaps FILE...: checks the layout documents written beside snapshots
// ("<picture>.layout.json") and prints what overprints in each, one line a fault. Exits 1 when
// something does (or a file cannot be read), 0 when every picture is clear.

#include <cstdio>

#include "platform/foundation/DeviceDirectory.h"
#include "tests/support/LayoutOverlaps.h"

int main(int argc, char** argv) {
  using namespace corvane;
  if (argc < 2) {
    std::fprintf(stderr, "usage: layout-overlaps FILE...\n");
    return 2;
  }
  int faults = 0;
  for (int i = 1; i < argc; ++i) {
    const auto text = foundation::DeviceDirectory::readFile(argv[i]);
    const auto document =
        text ? json::tryParse(*text) : foundation::Result<json::Value>(text.error());
    if (!document) {
      std::printf("%s: unreadable: %s\n", argv[i], document.error().message.c_str());
      ++faults;
      continue;
    }
    for (const std::string& fault : test::layoutOverlaps(*document)) {
      std::printf("%s: %s\n", argv[i], fault.c_str());
      ++faults;
    }
  }
  std::printf("%d pictures checked, %d faults\n", argc - 1, faults);
  return faults == 0 ? 0 : 1;
}
