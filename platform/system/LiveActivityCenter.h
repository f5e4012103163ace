#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"
#include "platform/json/Value.h"

namespace corvane::system {

enum class ActivityState { Active, Ended };

// What happens to an ended activity: Default leaves it on the lock screen for a while (four
// hours) in the Ended state; Immediate removes it at once.
enum class ActivityDismissalPolicy { Default, Immediate };

// One live activity as the store keeps it. `attributes` and `contentState` are the encoded
// forms the app hands over (JSON objects, member order kept); the store never looks inside.
struct LiveActivity {
  std::string id;
  std::string attributesType;  // e.g. "CorvaneLiveActivityAttributes"
  json::Value attributes;
  json::Value contentState;
  ActivityState state = ActivityState::Active;
  double startedAt = 0.0;  // seconds since 1970, main-loop clock
  double updatedAt = 0.0;
  std::optional<double> dismissAt;  // Ended only: when it leaves the lock screen
};

// The system's live activities, kept in System/live-activities.json so that the widget host
// (another process) can draw them:
//
//   {"enabled": true,
//    "activities": [{"id": "...", "attributesType": "...", "attributes": {},
//                    "contentState": {...}, "state": "active", "startedAt": ..., ...}]}
//
// "enabled" is the user's switch (absent: true). Activities are listed in request order. Every
// call reads the file, so several centres (and processes) see one store; writes replace the
// file atomically. Ended activities are dropped from the file once their dismissal time has
// passed. An activity that nobody ends ends by itself kMaxActiveSeconds after it started and
// then stays kDefaultDismissalSeconds, so activities left by earlier runs of the app do not
// count against the limit forever. All times are the main loop's clock.
//
// The file is read within bounds (System/ files: see readSystemFile), and of what it lists
// only the first kMaxActiveActivities active and the last kMaxEndedActivities ended
// activities count, each with a content state within kMaxContentStateBytes; whatever a file
// holds, the host that draws it sees a few small, shallow states.
//
// request() is synchronous, as the phone's request: it fails or returns the new activity,
// which is in the list as soon as it returns. update() and end() take effect on a later
// main-loop turn, then call their completion; until then the activity shows its old state.
// Errors of update and end are not reported (an unknown or ended id is skipped). Main thread
// only.
class LiveActivityCenter {
 public:
  using Completion = std::function<void()>;

  static constexpr std::string_view kFileName = "live-activities.json";
  // Active activities the system allows per app at once; a further request fails.
  static constexpr std::size_t kMaxActiveActivities = 5;
  // Ended activities the store keeps at most; the oldest leave first.
  static constexpr std::size_t kMaxEndedActivities = 10;
  // The largest content state the system takes, in bytes of compact JSON.
  static constexpr std::size_t kMaxContentStateBytes = 4096;
  static constexpr double kDefaultDismissalSeconds = 4 * 3600.0;
  // How long an activity may stay active before the system ends it.
  static constexpr double kMaxActiveSeconds = 8 * 3600.0;

  // The process's centre (the app's ActivityKit).
  static LiveActivityCenter& shared();

  // areActivitiesEnabled: the file's flag, read now.
  bool areActivitiesEnabled() const;
  foundation::Status setActivitiesEnabled(bool enabled);

  // The active activities of one attributes type, in request order.
  std::vector<LiveActivity> activities(std::string_view attributesType) const;
  // Everything on the lock screen, ended ones included (the widget host).
  std::vector<LiveActivity> allActivities() const;

  // Starts an activity. Fails with Refused when activities are disabled or kMaxActiveActivities
  // are active, InvalidInput when the content state is not an object, Storage when the store
  // cannot be written, or with the error set by failNextRequest(). A content state past
  // kMaxContentStateBytes (or nested or listed past the store's bounds) is InvalidInput.
  foundation::Result<LiveActivity> request(std::string_view attributesType,
                                           const json::Value& attributes,
                                           const json::Value& contentState);
  // Replaces an active activity's content state on a later turn, then calls `completion`. A
  // state request() would refuse is dropped with a console line.
  void update(std::string id, json::Value contentState, Completion completion = {});
  // Ends an active activity on a later turn (with a final content state when given), then calls
  // `completion`.
  void end(std::string id, std::optional<json::Value> finalContentState,
           ActivityDismissalPolicy policy, Completion completion = {});

  // Tests: the next request fails with `error` and changes nothing.
  void failNextRequest(foundation::Error error) { nextRequestFailure_ = std::move(error); }

 private:
  std::optional<foundation::Error> nextRequestFailure_;
};

std::string_view toString(ActivityState state);

}  // namespace corvane::system
