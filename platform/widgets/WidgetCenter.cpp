#include "platform/widgets/WidgetCenter.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "platform/json/Value.h"
#include "platform/system/SystemFiles.h"

namespace corvane::widgets {

namespace {

using foundation::DeviceDirectory;

std::filesystem::path recordPath() {
  return DeviceDirectory::systemDir() / std::string(WidgetCenter::kFileName);
}

// Two numbers: anything larger is not this file.
constexpr foundation::JsonLimits kLimits{
    .maxBytes = 1024, .maxTextBytes = 64, .maxDepth = 2, .maxListItems = 8};

}  // namespace

WidgetCenter& WidgetCenter::shared() {
  static WidgetCenter center;
  return center;
}

WidgetReloadRecord WidgetCenter::record() {
  WidgetReloadRecord record;
  const auto value = system::readSystemFile(kFileName, kLimits);
  if (!value) return record;
  if ((*value)["reloadCount"].isInteger() && (*value)["reloadCount"].asInt64() >= 0) {
    record.reloadCount = static_cast<std::uint64_t>((*value)["reloadCount"].asInt64());
  }
  if ((*value)["lastRequestAt"].isNumber()) {
    record.lastRequestAt = (*value)["lastRequestAt"].asDouble();
  }
  return record;
}

void WidgetCenter::reloadAllTimelines() {
  // Read, count and replace under one lock, so two threads of this process never lose a count.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  WidgetReloadRecord current = record();
  // The count stops at its largest value; hosts notice a request by any change of the record,
  // so the time of the request still tells them.
  const std::uint64_t count = std::min<std::uint64_t>(current.reloadCount + 1, kMaxReloadCount);
  const auto value = json::Value::object(
      {{"reloadCount", count}, {"lastRequestAt", foundation::MainLoop::main().now()}});
  auto text = value.renderPretty(2);
  // A request for the hosts to notice, not data: visible at once, never flushed to the disk
  // on the refresh's way.
  auto write = [&]() -> foundation::Status {
    if (!text) return text.error();
    if (auto taken = system::checkSystemFile(kFileName, *text + "\n", kLimits); !taken)
      return taken;
    return DeviceDirectory::writeFileAtomically(recordPath(), *text + "\n",
                                                DeviceDirectory::Durability::visible);
  };
  if (auto written = write(); !written) {
    foundation::Console::print("widget reload request not recorded: " + written.error().message);
  }
}

}  // namespace corvane::widgets
