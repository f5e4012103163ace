#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "CorvaneShared/CorvaneLiveActivityAttributes.h"

namespace corvane::app {

// The live activity that mirrors the main screen's weather on the lock screen: requested
// after a weather answer when none runs (or when the answer is for another city), updated
// with every answer, ended when the main screen goes off screen. When activities are not
// enabled, every operation does nothing.
//
// Keeps only `currentCity`, the city of the content an activity was last requested with;
// the system keeps the running activities. Owned by the main screen through a shared_ptr;
// its queued work holds it weakly. Main thread.
class LiveActivityControl : public std::enable_shared_from_this<LiveActivityControl> {
 public:
  using ContentState = shared::CorvaneLiveActivityAttributes::ContentState;
  static constexpr std::string_view kActivityAttributesType = "CorvaneLiveActivityAttributes";

  static std::shared_ptr<LiveActivityControl> make();

  const std::string& currentCity() const { return currentCity_; }

  // On a later turn: counts the running activities and requests one when none runs or the
  // content's city differs from `currentCity`.
  void startLiveActivity(const ContentState& state);
  // At once: one request; on success `currentCity` becomes the content's city.
  void requestLiveActivity(const ContentState& state);
  // On a later turn: updates every running activity in turn, one line each.
  void updateLiveActivities(const ContentState& state);
  // On a later turn: ends every running activity in turn, one line each.
  void endLiveActivities();

 private:
  LiveActivityControl() = default;

  std::string currentCity_;
};

}  // namespace corvane::app
