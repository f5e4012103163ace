#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/base/Result.h"

namespace corvane::widgets {

// The request counter as System/widget-reloads.json keeps it:
//   {"reloadCount": 3, "lastRequestAt": 1700000012.0}
struct WidgetReloadRecord {
  std::uint64_t reloadCount = 0;
  std::optional<double> lastRequestAt;  // seconds since 1970, main-loop clock

  friend bool operator==(const WidgetReloadRecord&, const WidgetReloadRecord&) = default;
};

// The system's widget centre. A reload request is recorded in the device directory, where the
// widget host (another process) sees the counter move and asks its widgets for new timelines.
// The file is replaced atomically on each request. Any thread; requests are serialised within
// the process.
class WidgetCenter {
 public:
  static constexpr std::string_view kFileName = "widget-reloads.json";
  // The counter saturates here (the file keeps a JSON integer).
  static constexpr std::uint64_t kMaxReloadCount = INT64_MAX;

  static WidgetCenter& shared();

  // Records one request (counter + 1 up to kMaxReloadCount, the time of the request). A write
  // failure is printed once on the console and otherwise ignored, as the phone's call reports
  // nothing.
  void reloadAllTimelines();

  // What the file holds now; a missing or unreadable file reads as no request.
  static WidgetReloadRecord record();
  static std::uint64_t reloadCount() { return record().reloadCount; }
};

}  // namespace corvane::widgets
