// System/live-activities.json as a crash or another program may have left it: read, compared
// and encoded as the lock screen does with each content state, then changed as the app does.
#include "platform/foundation/DeviceDirectory.h"
#include "platform/system/LiveActivityCenter.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  corvane::fuzz::silenceConsole();
  corvane::fuzz::useScratchDeviceDirectory();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  using namespace corvane::system;
  using corvane::foundation::DeviceDirectory;
  std::error_code ignored;
  fs::remove_all(DeviceDirectory::systemDir(), ignored);
  fs::create_directories(DeviceDirectory::systemDir());
  corvane::fuzz::writeFile(DeviceDirectory::systemDir() / LiveActivityCenter::kFileName,
                           corvane::fuzz::text(data, size));
  auto& center = LiveActivityCenter::shared();
  const auto all = center.allActivities();
  for (const auto& activity : all) {
    const auto copy = activity.contentState;
    (void)(copy == all.front().contentState);
    (void)copy.renderCompact();
    (void)activity.attributes.renderPretty();
  }
  (void)center.areActivitiesEnabled();
  (void)center.request("CorvaneLiveActivityAttributes", corvane::json::Value::object(),
                       corvane::json::Value::object({{"city", "Tokyo"}}));
  return 0;
}
