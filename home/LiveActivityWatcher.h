#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/MainLoop.h"
#include "platform/system/LiveActivityCenter.h"

namespace corvane::home {

// Follows the live activity the lock screen shows: the first active activity (in request
// order) whose attributes type is one of `types`, read from the system's store (which the app
// writes from its own process) every kPollSeconds on the main loop's clock. Calls `changed`
// with it whenever it is another activity or its content state changed, and with nullopt once
// there is none (it ended or was removed). Main thread; stops when destroyed.
class LiveActivityWatcher {
 public:
  static constexpr double kPollSeconds = 0.5;
  using Changed = std::function<void(const std::optional<system::LiveActivity>&)>;

  LiveActivityWatcher(std::vector<std::string> types, Changed changed);
  ~LiveActivityWatcher();
  LiveActivityWatcher(const LiveActivityWatcher&) = delete;
  LiveActivityWatcher& operator=(const LiveActivityWatcher&) = delete;

  // Reads the store now (what a poll does); the first call always reports.
  void poll();

 private:
  std::vector<std::string> types_;
  Changed changed_;
  bool reported_ = false;
  std::optional<std::string> shown_;  // id and content state of what was reported
  std::shared_ptr<foundation::Timer> timer_;
};

}  // namespace corvane::home
