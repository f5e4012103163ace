/*
 * Polls the system's live activity store on a repeating main-loop timer. It tracks the first
 * active activity of a wanted type by a key made of its id and its compact content state. The
 * callback runs on the first poll and then only when that key changes, including a change to none.
 */
#include "home/LiveActivityWatcher.h"

#include <algorithm>

namespace corvane::home {

LiveActivityWatcher::LiveActivityWatcher(std::vector<std::string> types, Changed changed)
    : types_(std::move(types)), changed_(std::move(changed)) {
  // The timer captures this, so the destructor must invalidate it before the watcher is freed.
  timer_ = foundation::Timer::scheduled(kPollSeconds, /*repeats=*/true,
                                        [this](foundation::Timer&) { poll(); });
}

LiveActivityWatcher::~LiveActivityWatcher() {
  timer_->invalidate();
}

void LiveActivityWatcher::poll() {
  std::optional<system::LiveActivity> current;
  for (auto& activity : system::LiveActivityCenter::shared().allActivities()) {
    if (activity.state != system::ActivityState::Active) continue;
    if (std::find(types_.begin(), types_.end(), activity.attributesType) == types_.end()) continue;
    current = std::move(activity);
    break;
  }
  std::optional<std::string> key;
  if (current) {
    // The newline separates id from state in the key. A state that cannot be rendered counts as an
    // empty string.
    key = current->id + "\n" + current->contentState.renderCompact().valueOr(std::string());
  }
  // On the first poll with no activity, key and shown_ are both nullopt; reported_ makes that case
  // still report nullopt once.
  if (reported_ && key == shown_) return;
  reported_ = true;
  shown_ = key;
  if (changed_) changed_(current);
}

}  // namespace corvane::home
