/*
 * Drives the lock-screen live activity through the system's activity center. startLiveActivity,
 * updateLiveActivities and endLiveActivities queue their work on the main loop and read the
 * running activities there. requestLiveActivity asks the center at once and records the requested
 * city in currentCity_, which startLiveActivity compares with to decide whether another request is
 * needed. Update and end walk the running ids one at a time, each step continuing from the
 * center's completion callback. Every entry point returns at once when activities are disabled.
 */
#include "Corvane/main/LiveActivityControl.h"

#include <functional>
#include <vector>

#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"
#include "platform/system/LiveActivityCenter.h"

namespace corvane::app {

using foundation::Console;
using foundation::MainLoop;
using system::LiveActivityCenter;

namespace {

bool activitiesEnabled() {
  return LiveActivityCenter::shared().areActivitiesEnabled();
}

// The ids of activities of this app's attributes type, in the order the center lists them.
std::vector<std::string> runningActivityIds() {
  std::vector<std::string> ids;
  for (const auto& activity :
       LiveActivityCenter::shared().activities(LiveActivityControl::kActivityAttributesType)) {
    ids.push_back(activity.id);
  }
  return ids;
}

// Runs `step` for each id in turn, the next one only once the previous has completed (the
// awaits of a task), so that other main-loop work may run in between.
void forEachInTurn(std::shared_ptr<std::vector<std::string>> ids, std::size_t index,
                   std::function<void(const std::string&, std::function<void()>)> step) {
  // The walk stops past the last id, so an empty list does nothing.
  if (index >= ids->size()) return;
  const std::string id = (*ids)[index];
  // The continuation captures the shared list and the step by value, so it outlives this call. The
  // next id runs only when the step calls it, so a step that never calls it ends the walk there.
  step(id, [ids, index, step] { forEachInTurn(ids, index + 1, step); });
}

}  // namespace

std::shared_ptr<LiveActivityControl> LiveActivityControl::make() {
  return std::shared_ptr<LiveActivityControl>(new LiveActivityControl());
}

void LiveActivityControl::startLiveActivity(const ContentState& state) {
  if (!activitiesEnabled()) return;
  // The queued work holds the control weakly: if the screen has released it before the turn comes,
  // the work does nothing.
  std::weak_ptr<LiveActivityControl> weak = weak_from_this();
  MainLoop::main().async([weak, state] {
    auto self = weak.lock();
    if (!self) return;
    const auto running =
        LiveActivityCenter::shared().activities(LiveActivityControl::kActivityAttributesType);
    const std::size_t count = running.size();
    Console::print("Live Activity Count " + std::to_string(count));
    // A relaunch finds the activity an earlier run left running while its own current city
    // is still empty: that activity's city is the one last requested, so a launch in the same
    // place updates it rather than adding one.
    if (count > 0 && self->currentCity_.empty()) {
      self->currentCity_ = running.back().contentState["city"].asText();
    }
    // With no running activity, a request is made and the city is recorded here even if the
    // request failed. With one running for "Paris", content for "Paris" does nothing, while
    // content for "Rome" requests another, and on success currentCity_ becomes "Rome".
    if (count == 0) {
      self->requestLiveActivity(state);
      self->currentCity_ = state.city;
    } else if (state.city != self->currentCity_) {
      self->requestLiveActivity(state);
    }
  });
}

void LiveActivityControl::requestLiveActivity(const ContentState& state) {
  if (!activitiesEnabled()) return;
  auto activity = LiveActivityCenter::shared().request(
      kActivityAttributesType, shared::CorvaneLiveActivityAttributes{}.encode(), state.encode());
  if (!activity.ok()) {
    Console::print("Error requesting pizza delivery Live Activity " + activity.error().message);
    return;
  }
  Console::print("Requested a Live Activity " + activity->id);
  Console::print("已开启灵动岛显示 App 切换到后台即可看到");
  currentCity_ = state.city;
}

void LiveActivityControl::updateLiveActivities(const ContentState& state) {
  if (!activitiesEnabled()) return;
  // The content is encoded once, here, so the queued work carries the encoded value rather than
  // the state.
  const json::Value encoded = state.encode();
  MainLoop::main().async([encoded] {
    auto ids = std::make_shared<std::vector<std::string>>(runningActivityIds());
    forEachInTurn(ids, 0, [encoded](const std::string& id, std::function<void()> next) {
      LiveActivityCenter::shared().update(id, encoded, [next] {
        Console::print("已更新灵动岛显示 Value 值已更新 请展开灵动岛查看");
        next();
      });
    });
  });
}

void LiveActivityControl::endLiveActivities() {
  if (!activitiesEnabled()) return;
  MainLoop::main().async([] {
    auto ids = std::make_shared<std::vector<std::string>>(runningActivityIds());
    forEachInTurn(ids, 0, [](const std::string& id, std::function<void()> next) {
      // Each activity ends with no final content and the default dismissal policy.
      LiveActivityCenter::shared().end(id, std::nullopt, system::ActivityDismissalPolicy::Default,
                                       [next] {
                                         Console::print("已关闭灵动岛显示");
                                         next();
                                       });
    });
  });
}

}  // namespace corvane::app
