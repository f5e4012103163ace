#include "tests/fuzz/FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"

namespace corvane::fuzz {

void silenceConsole() {
  foundation::Console::setSink([](std::string_view) {});
}

void useScratchDeviceDirectory() {
  foundation::DeviceDirectory::setRoot(scratchFolder());
}

const std::filesystem::path& scratchFolder() {
  // Kept for the whole process (never destroyed), so the exit handler can still use it.
  static const std::filesystem::path* const folder = [] {
    // A memory file system when there is one: the file targets write a file per input.
    const std::filesystem::path memory = "/dev/shm";
    const std::filesystem::path base =
        ::access(memory.c_str(), W_OK) == 0 ? memory : std::filesystem::temp_directory_path();
    std::string pattern = (base / "corvane-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return new std::filesystem::path(pattern);
  }();
  // Gone when the run ends (a crash keeps it, with the input that did it).
  static const bool removedAtExit = [] {
    return std::atexit([] {
             std::error_code ignored;
             std::filesystem::remove_all(*folder, ignored);
           }) == 0;
  }();
  (void)removedAtExit;
  return *folder;
}

void writeFile(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

}  // namespace corvane::fuzz
