#include "platform/widgets/WidgetCenter.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"

namespace corvane::widgets {

namespace {

using foundation::DeviceDirectory;

std::filesystem::path recordPath() {
  return DeviceDirectory::systemDir() / std::string(WidgetCenter::kFileName);
}

}  // namespace

WidgetCenter& WidgetCenter::shared() {
  static WidgetCenter center;
  return center;
}

WidgetReloadRecord WidgetCenter::record() {
  WidgetReloadRecord record;
  auto text = DeviceDirectory::readFile(recordPath());
  if (!text) return record;
  auto value = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!value.is_object()) return record;
  if (auto it = value.find("reloadCount"); it != value.end() && it->is_number_unsigned()) {
    record.reloadCount = it->get<std::uint64_t>();
  }
  if (auto it = value.find("lastRequestAt"); it != value.end() && it->is_number()) {
    record.lastRequestAt = it->get<double>();
  }
  return record;
}

void WidgetCenter::reloadAllTimelines() {
  // Read, count and replace under one lock, so two threads of this process never lose a count.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  WidgetReloadRecord current = record();
  nlohmann::ordered_json value = {{"reloadCount", current.reloadCount + 1},
                                  {"lastRequestAt", foundation::MainLoop::main().now()}};
  if (auto written = DeviceDirectory::writeFileAtomically(recordPath(), value.dump(2) + "\n");
      !written) {
    foundation::Console::print("widget reload request not recorded: " + written.error().message);
  }
}

}  // namespace corvane::widgets
