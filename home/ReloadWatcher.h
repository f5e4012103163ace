#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/foundation/MainLoop.h"
#include "platform/widgets/WidgetCenter.h"

namespace corvane::home {

// Notices the app's widget reload requests, which another process records in the device
// directory (widgets::WidgetCenter): it reads the request counter every kPollSeconds on the
// main loop's clock and calls `changed` once per poll that finds the record changed since the
// last one (the counter or the time of the last request: a counter at its largest value stays).
// Requests made before the watcher started do not count. Main thread; stops when destroyed.
class ReloadWatcher {
 public:
  static constexpr double kPollSeconds = 0.5;

  explicit ReloadWatcher(std::function<void()> changed);
  ~ReloadWatcher();
  ReloadWatcher(const ReloadWatcher&) = delete;
  ReloadWatcher& operator=(const ReloadWatcher&) = delete;

  // Reads the counter now (what a poll does).
  void poll();

 private:
  std::function<void()> changed_;
  widgets::WidgetReloadRecord seen_;
  std::shared_ptr<foundation::Timer> timer_;
};

}  // namespace corvane::home
