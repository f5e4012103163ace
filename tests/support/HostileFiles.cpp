#include "tests/support/HostileFiles.h"

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "platform/base/Check.h"

namespace corvane::testing {

namespace fs = std::filesystem;

void placeHostileFile(const fs::path& path, HostileFile kind, std::size_t maxBytes) {
  fs::create_directories(path.parent_path());
  std::error_code ignored;
  fs::remove_all(path, ignored);
  switch (kind) {
    case HostileFile::fifo:
      CORVANE_CHECK(::mkfifo(path.c_str(), 0600) == 0, "cannot make a FIFO");
      return;
    case HostileFile::deviceLink:
      fs::create_symlink("/dev/zero", path);
      return;
    case HostileFile::pastBound: {
      // Spaces: past the bound, yet what a reader that took it would parse without a fault.
      std::ofstream(path, std::ios::binary) << std::string(maxBytes + 1, ' ');
      return;
    }
  }
}

}  // namespace corvane::testing
