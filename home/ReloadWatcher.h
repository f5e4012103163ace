#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/foundation/MainLoop.h"

namespace corvane::home {

// Notices the app's widget reload requests, which another process records in the device
// directory (widgets::WidgetCenter): it reads the request counter every kPollSeconds on the
// main loop's clock and calls `changed` once per poll that finds it moved since the last one.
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
  std::uint64_t seen_;
  std::shared_ptr<foundation::Timer> timer_;
};

}  // namespace corvane::home
