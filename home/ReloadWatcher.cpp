#include "home/ReloadWatcher.h"

namespace corvane::home {

ReloadWatcher::ReloadWatcher(std::function<void()> changed)
    : changed_(std::move(changed)), seen_(widgets::WidgetCenter::record()) {
  timer_ = foundation::Timer::scheduled(kPollSeconds, /*repeats=*/true,
                                        [this](foundation::Timer&) { poll(); });
}

ReloadWatcher::~ReloadWatcher() {
  timer_->invalidate();
}

void ReloadWatcher::poll() {
  auto record = widgets::WidgetCenter::record();
  if (record == seen_) return;
  // Any change counts, also a smaller count (the file was removed or rewritten).
  seen_ = std::move(record);
  if (changed_) changed_();
}

}  // namespace corvane::home
