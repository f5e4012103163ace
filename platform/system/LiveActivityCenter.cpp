#include "platform/system/LiveActivityCenter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <utility>

#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/FileFlusher.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/SingletonRegistry.h"
#include "platform/system/SystemFiles.h"

namespace corvane::system {

namespace {

using foundation::DeviceDirectory;
using foundation::ErrorKind;
using foundation::MainLoop;
using foundation::makeError;

std::filesystem::path storePath() {
  return DeviceDirectory::systemDir() / std::string(LiveActivityCenter::kFileName);
}

// The store as read from disk. A missing or unreadable file is an empty, enabled store.
struct Store {
  bool enabled = true;
  std::vector<LiveActivity> activities;
};

// The store holds at most five active and ten ended activities of a few small members each,
// each content state within kMaxContentStateBytes.
constexpr foundation::JsonLimits kStoreLimits{
    .maxBytes = 256 * 1024, .maxTextBytes = 4096, .maxDepth = 16, .maxListItems = 64};
// A content state on its own: the store's object, its list of activities and the activity
// leave it the rest of the store's depth.
constexpr foundation::JsonLimits kContentStateLimits{
    .maxBytes = LiveActivityCenter::kMaxContentStateBytes,
    .maxTextBytes = LiveActivityCenter::kMaxContentStateBytes,
    .maxDepth = kStoreLimits.maxDepth - 3,
    .maxListItems = kStoreLimits.maxListItems};

// Why a content state cannot be stored, or nullopt when it can. Only objects come here whose
// depth was bounded where they came from (a bounded read, the app's own encoding), so the
// rendering does not run out of stack.
std::optional<std::string> contentStateRefusal(const json::Value& state) {
  if (!state.isObject()) return "not an object";
  auto text = state.render({.indent = -1, .sortedKeys = false, .lenient = true});
  if (!text) return text.error().message;
  if (auto bounded = kContentStateLimits.check(*text); !bounded) return bounded.error().message;
  return std::nullopt;
}

std::optional<ActivityState> stateFromString(std::string_view text) {
  if (text == "active") return ActivityState::Active;
  if (text == "ended") return ActivityState::Ended;
  return std::nullopt;
}

std::optional<LiveActivity> activityFrom(const json::Value& value) {
  if (!value["id"].isString() || !value["attributesType"].isString() ||
      !value["state"].isString()) {
    return std::nullopt;
  }
  auto parsedState = stateFromString(value["state"].asText());
  if (!parsedState) return std::nullopt;
  LiveActivity activity;
  activity.id = value["id"].asText();
  activity.attributesType = value["attributesType"].asText();
  activity.state = *parsedState;
  if (value.contains("attributes")) activity.attributes = value["attributes"];
  if (value.contains("contentState")) {
    activity.contentState = value["contentState"];
    if (contentStateRefusal(activity.contentState)) return std::nullopt;
  }
  auto number = [&value](const char* key) -> std::optional<double> {
    if (!value[key].isNumber()) return std::nullopt;
    return value[key].asDouble();
  };
  activity.startedAt = number("startedAt").value_or(0.0);
  activity.updatedAt = number("updatedAt").value_or(activity.startedAt);
  activity.dismissAt = number("dismissAt");
  return activity;
}

// Members in this order, and a content state's own order kept, as the widgets read them.
json::Value activityToValue(const LiveActivity& activity) {
  auto value = json::Value::object();
  value.set("id", activity.id);
  value.set("attributesType", activity.attributesType);
  value.set("attributes",
            activity.attributes.isObject() ? activity.attributes : json::Value::object());
  value.set("contentState", activity.contentState);
  value.set("state", std::string(toString(activity.state)));
  value.set("startedAt", activity.startedAt);
  value.set("updatedAt", activity.updatedAt);
  if (activity.dismissAt) value.set("dismissAt", *activity.dismissAt);
  return value;
}

// Active activities past their lifetime end as if the system had ended them then, with the
// default time on the lock screen.
void endExpired(std::vector<LiveActivity>& activities, double now) {
  for (auto& activity : activities) {
    const double endsAt = activity.startedAt + LiveActivityCenter::kMaxActiveSeconds;
    if (activity.state != ActivityState::Active || endsAt > now) continue;
    activity.state = ActivityState::Ended;
    activity.updatedAt = endsAt;
    activity.dismissAt = endsAt + LiveActivityCenter::kDefaultDismissalSeconds;
  }
}

// Per process: the store's first read removes what killed writers left beside it; a write
// schedules one flush for the turn.
bool gStaleFilesRemoved = false;
bool gFlushScheduled = false;

[[maybe_unused]] const bool kLiveActivityCenterResetRegistered =
    foundation::SingletonRegistry::add("LiveActivityCenter.files", [] {
      gStaleFilesRemoved = false;
      gFlushScheduled = false;
    });

// The store reaches the disk on the flushing thread once per turn of the main loop, however
// many writes the turn made; until then a power cut may take back the last writes, never the
// file as a whole (it is replaced by a rename).
void scheduleFlush() {
  if (gFlushScheduled) return;
  gFlushScheduled = true;
  MainLoop::main().async([] {
    gFlushScheduled = false;
    const auto path = storePath();
    // Whatever another hand put there since the write must not stall the loop.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) foundation::FileFlusher::shared().flush(path, fd);
  });
}

// Keeps the first kMaxActiveActivities active activities and the last kMaxEndedActivities
// ended ones, in their order.
void keepWithinLimits(std::vector<LiveActivity>& activities) {
  std::size_t ended = 0;
  for (const auto& activity : activities) ended += activity.state == ActivityState::Ended;
  std::size_t active = 0;
  std::erase_if(activities, [&](const LiveActivity& activity) {
    if (activity.state == ActivityState::Active) {
      return ++active > LiveActivityCenter::kMaxActiveActivities;
    }
    return ended-- > LiveActivityCenter::kMaxEndedActivities;
  });
}

Store readStore() {
  if (!gStaleFilesRemoved) {
    gStaleFilesRemoved = true;
    DeviceDirectory::removeStaleTemporaries(storePath());
  }
  Store store;
  auto value = readSystemFile(LiveActivityCenter::kFileName, kStoreLimits);
  if (!value) return store;
  store.enabled = (*value)["enabled"].asBool(true);
  for (const auto& element : (*value)["activities"].asArray()) {
    if (auto activity = activityFrom(element)) store.activities.push_back(std::move(*activity));
  }
  endExpired(store.activities, MainLoop::main().now());
  keepWithinLimits(store.activities);
  return store;
}

foundation::Status writeStore(Store store) {
  // Ended activities whose time on the lock screen is over leave the store here.
  const double now = MainLoop::main().now();
  std::erase_if(store.activities, [now](const LiveActivity& activity) {
    return activity.state == ActivityState::Ended && activity.dismissAt &&
           *activity.dismissAt <= now;
  });
  auto activities = json::Value::array();
  for (const auto& activity : store.activities) activities.append(activityToValue(activity));
  const auto value =
      json::Value::object({{"enabled", store.enabled}, {"activities", std::move(activities)}});
  auto text = value.render({/*indent=*/2, /*sortedKeys=*/false, /*lenient=*/true});
  if (!text) return text.error();
  *text += "\n";
  if (auto taken = checkSystemFile(LiveActivityCenter::kFileName, *text, kStoreLimits); !taken)
    return taken;
  auto written = DeviceDirectory::writeFileAtomically(storePath(), *text,
                                                      DeviceDirectory::Durability::visible);
  if (written) scheduleFlush();
  return written;
}

// A random version-4 identifier in the phone's upper-case form.
std::string makeIdentifier() {
  static std::mt19937_64 generator{std::random_device{}()};
  const std::uint64_t high = generator();
  const std::uint64_t low = generator();
  std::array<unsigned char, 16> bytes{};
  for (std::size_t i = 0; i < 8; ++i) {
    bytes[i] = static_cast<unsigned char>(high >> (8 * i));
    bytes[8 + i] = static_cast<unsigned char>(low >> (8 * i));
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  std::string out;
  char hex[3];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
    out += hex;
  }
  return out;
}

// Finds the active activity `id` in a fresh read of the store, applies `change` and writes,
// unless `change` says it changed nothing.
void changeActive(const std::string& id, const std::function<bool(LiveActivity&)>& change) {
  Store store = readStore();
  auto it = std::find_if(
      store.activities.begin(), store.activities.end(),
      [&](const LiveActivity& a) { return a.id == id && a.state == ActivityState::Active; });
  if (it == store.activities.end() || !change(*it)) return;
  // Update and end report nothing to the app; a failed write leaves the old state on disk.
  (void)writeStore(std::move(store));
}

}  // namespace

std::string_view toString(ActivityState state) {
  return state == ActivityState::Active ? "active" : "ended";
}

LiveActivityCenter& LiveActivityCenter::shared() {
  static LiveActivityCenter center;
  return center;
}

bool LiveActivityCenter::areActivitiesEnabled() const {
  return readStore().enabled;
}

foundation::Status LiveActivityCenter::setActivitiesEnabled(bool enabled) {
  Store store = readStore();
  store.enabled = enabled;
  return writeStore(std::move(store));
}

std::vector<LiveActivity> LiveActivityCenter::activities(std::string_view attributesType) const {
  std::vector<LiveActivity> out;
  for (auto& activity : readStore().activities) {
    if (activity.state == ActivityState::Active && activity.attributesType == attributesType) {
      out.push_back(std::move(activity));
    }
  }
  return out;
}

std::vector<LiveActivity> LiveActivityCenter::allActivities() const {
  const double now = MainLoop::main().now();
  auto all = readStore().activities;
  std::erase_if(all, [now](const LiveActivity& activity) {
    return activity.state == ActivityState::Ended && activity.dismissAt &&
           *activity.dismissAt <= now;
  });
  return all;
}

foundation::Result<LiveActivity> LiveActivityCenter::request(std::string_view attributesType,
                                                             const json::Value& attributes,
                                                             const json::Value& contentState) {
  if (nextRequestFailure_) {
    auto error = std::move(*nextRequestFailure_);
    nextRequestFailure_.reset();
    return error;
  }
  if (auto refused = contentStateRefusal(contentState)) {
    return makeError(ErrorKind::InvalidInput, "the content state cannot be stored: " + *refused);
  }
  Store store = readStore();
  if (!store.enabled) return makeError(ErrorKind::Refused, "live activities are disabled");
  const auto active =
      std::count_if(store.activities.begin(), store.activities.end(),
                    [](const LiveActivity& a) { return a.state == ActivityState::Active; });
  if (static_cast<std::size_t>(active) >= kMaxActiveActivities) {
    return makeError(ErrorKind::Refused, "too many live activities are running");
  }
  LiveActivity activity;
  activity.id = makeIdentifier();
  activity.attributesType = std::string(attributesType);
  activity.attributes = attributes.isObject() ? attributes : json::Value::object();
  activity.contentState = contentState;
  activity.startedAt = activity.updatedAt = MainLoop::main().now();
  store.activities.push_back(activity);
  if (auto written = writeStore(std::move(store)); !written) {
    return makeError(ErrorKind::Storage, "the live activity could not be stored");
  }
  return activity;
}

void LiveActivityCenter::update(std::string id, json::Value contentState, Completion completion) {
  MainLoop::main().async([id = std::move(id), contentState = std::move(contentState),
                          completion = std::move(completion)] {
    if (auto refused = contentStateRefusal(contentState)) {
      foundation::Console::print("LiveActivityCenter: an update was dropped: " + *refused);
    } else {
      // The same content again shows nothing new: no write, and no new update time.
      changeActive(id, [&](LiveActivity& activity) {
        if (activity.contentState == contentState) return false;
        activity.contentState = contentState;
        activity.updatedAt = MainLoop::main().now();
        return true;
      });
    }
    if (completion) completion();
  });
}

void LiveActivityCenter::end(std::string id, std::optional<json::Value> finalContentState,
                             ActivityDismissalPolicy policy, Completion completion) {
  MainLoop::main().async([id = std::move(id), finalContentState = std::move(finalContentState),
                          policy, completion = std::move(completion)] {
    const double now = MainLoop::main().now();
    changeActive(id, [&](LiveActivity& activity) {
      if (finalContentState && !contentStateRefusal(*finalContentState)) {
        activity.contentState = *finalContentState;
      }
      activity.state = ActivityState::Ended;
      activity.updatedAt = now;
      // Immediate: already due, so the write below drops it.
      activity.dismissAt =
          policy == ActivityDismissalPolicy::Immediate ? now : now + kDefaultDismissalSeconds;
      return true;
    });
    if (completion) completion();
  });
}

}  // namespace corvane::system
