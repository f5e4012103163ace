// A defaults file as another process may have left it, read through a fresh store.
#include "platform/foundation/UserDefaults.h"
#include "tests/fuzz/FuzzSupport.h"

// Quiets the console once, before any input is run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvane::fuzz::silenceConsole();
  return 0;
}

// Writes the fuzz bytes as defaults.json in a fresh folder, opens a store on that file and calls
// every typed getter on a few keys, including the empty key.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  const fs::path folder = corvane::fuzz::scratchFolder() / "defaults";
  std::error_code ignored;
  // Removes the previous input's folder, so each run starts from only the file written here.
  fs::remove_all(folder, ignored);
  fs::create_directories(folder);
  const fs::path file = folder / "defaults.json";
  corvane::fuzz::writeFile(file, corvane::fuzz::text(data, size));
  corvane::foundation::UserDefaults defaults(file);
  (void)defaults.dictionaryRepresentation();
  for (const char* key : {"appVersion", "temperature", "Key_LocationData", ""}) {
    (void)defaults.object(key);
    (void)defaults.string(key);
    (void)defaults.boolean(key);
    (void)defaults.integer(key);
    (void)defaults.number(key);
  }
  return 0;
}
