#include "home/ReloadWatcher.h"

#include "platform/widgets/WidgetCenter.h"

namespace corvane::home {

ReloadWatcher::ReloadWatcher(std::function<void()> changed)
    : changed_(std::move(changed)), seen_(widgets::WidgetCenter::reloadCount()) {
  timer_ = foundation::Timer::scheduled(kPollSeconds, /*repeats=*/true,
                                        [this](foundation::Timer&) { poll(); });
}

ReloadWatcher::~ReloadWatcher() {
  timer_->invalidate();
}

void ReloadWatcher::poll() {
  const std::uint64_t count = widgets::WidgetCenter::reloadCount();
  if (count == seen_) return;
  // Any change counts, also a smaller count (the file was removed or rewritten).
  seen_ = count;
  if (changed_) changed_();
}

}  // namespace corvane::home
