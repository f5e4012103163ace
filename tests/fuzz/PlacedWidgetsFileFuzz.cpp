// System/placed-widgets.json as a crash or another program may have left it, read by the home
// screen's store, changed and written back.
#include "home/PlacedWidgetStore.h"
#include "platform/foundation/DeviceDirectory.h"
#include "tests/fuzz/FuzzSupport.h"

// Runs once before any input: console lines are dropped, and the scratch folder becomes the device
// directory for the whole process.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvane::fuzz::silenceConsole();
  corvane::fuzz::useScratchDeviceDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  using corvane::home::PlacedWidgetStore;
  std::error_code ignored;
  // The store's folder is removed and made again for every input, so nothing an earlier input left
  // or the store wrote reaches this run; the removal's error is ignored because on the first run
  // the folder may not exist.
  fs::remove_all(PlacedWidgetStore::path().parent_path(), ignored);
  fs::create_directories(PlacedWidgetStore::path().parent_path());
  corvane::fuzz::writeFile(PlacedWidgetStore::path(), corvane::fuzz::text(data, size));
  auto store = PlacedWidgetStore::load();
  for (const char* page : {"home", "lock"}) {
    for (const auto& widget : store.widgets(page)) (void)store.find(widget.id);
  }
  // Only a store with a home widget can be reconfigured, since front() needs at least one.
  if (!store.widgets("home").empty()) {
    (void)store.setConfiguration(store.widgets("home").front().id, "{}");
  }
  (void)store.placeWidgets("lock", "ext",
                           {{"Watch", corvane::widgets::WidgetFamily::accessoryCircular}});
  (void)PlacedWidgetStore::load();
  return 0;
}
