/*
 * Tests LiveActivityCenter, which keeps activities in live-activities.json in the system
 * directory, a store that any instance reads. request writes at once and returns the new activity,
 * while update and end are queued and take effect, along with their completions, only when the
 * main loop runs. Time comes from the test environment, so advance drives the eight-hour automatic
 * end and the later removal from the lock screen. Further cases cover the enabled flag, limits on
 * active and ended entries, oversized content and damaged store files.
 */
#include "platform/system/LiveActivityCenter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "tests/support/LeftTemporaries.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::system {
namespace {

using foundation::DeviceDirectory;

// The attributes type that activities() filters by.
constexpr const char* kType = "CorvaneLiveActivityAttributes";

// A content state whose keys are deliberately not in alphabetical order.
json::Value state(const char* city, const char* temperature) {
  return json::Value::object({{"latitude", "35.6895"},
                              {"location", city},
                              {"temperature", temperature},
                              {"city", city},
                              {"aqi", ""}});
}

class LiveActivityCenterTest : public ::testing::Test {
 protected:
  // The raw store text, or empty when the file cannot be read, for checks on what was actually
  // written.
  static std::string storeText() {
    return DeviceDirectory::readFile(DeviceDirectory::systemDir() / "live-activities.json")
        .valueOr("");
  }

  testing::TestEnvironment env;
  // Declared after env, so it is constructed after the test environment and destroyed before it.
  LiveActivityCenter center;
};

TEST_F(LiveActivityCenterTest, requestUpdateAndEndGoThroughTheMainLoopAndTheStore) {
  EXPECT_TRUE(center.areActivitiesEnabled());  // no file yet
  // Activities count as enabled by default, so the request succeeds and is written to the store
  // straight away.
  auto first = center.request(kType, json::Value::object(), state("Tokyo", "24"));
  ASSERT_TRUE(first) << first.error().message;
  auto second = center.request(kType, json::Value::object(), state("Osaka", "26"));
  ASSERT_TRUE(second);
  EXPECT_NE(first->id, second->id);

  // A second reader (the widget host) sees both at once, in request order, keys as given.
  LiveActivityCenter reader;
  // A separate instance sees both, which shows that request has already reached the file.
  auto listed = reader.activities(kType);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].id, first->id);
  EXPECT_EQ(listed[1].id, second->id);
  EXPECT_EQ(listed[0].contentState.keys(),
            (std::vector<std::string>{"latitude", "location", "temperature", "city", "aqi"}));
  EXPECT_TRUE(reader.activities("OtherAttributes").empty());

  int updated = 0;
  // The change is only queued: the reader still sees Tokyo and the count stays 0 until the loop
  // runs.
  center.update(first->id, state("Kyoto", "20"), [&] { ++updated; });
  EXPECT_EQ(reader.activities(kType)[0].contentState["city"].asText(), "Tokyo");  // not yet
  EXPECT_EQ(updated, 0);
  env.runUntilIdle();
  EXPECT_EQ(updated, 1);
  EXPECT_EQ(reader.activities(kType)[0].contentState["city"].asText(), "Kyoto");
  EXPECT_EQ(reader.activities(kType)[1].contentState["city"].asText(), "Osaka");

  int ended = 0;
  // activities() drops both once ended; the policies differ only in what allActivities() shows
  // afterwards.
  center.end(first->id, std::nullopt, ActivityDismissalPolicy::Default, [&] { ++ended; });
  center.end(second->id, std::nullopt, ActivityDismissalPolicy::Immediate, [&] { ++ended; });
  EXPECT_EQ(reader.activities(kType).size(), 2u);  // still listed until the end step runs
  env.runUntilIdle();
  EXPECT_EQ(ended, 2);
  EXPECT_TRUE(reader.activities(kType).empty());
  // The default policy leaves the ended one on the lock screen for a while; immediate does not.
  auto shown = reader.allActivities();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].id, first->id);
  EXPECT_EQ(shown[0].state, ActivityState::Ended);
  // Once kDefaultDismissalSeconds have passed, the default-policy entry leaves allActivities()
  // too.
  env.advance(LiveActivityCenter::kDefaultDismissalSeconds);
  EXPECT_TRUE(reader.allActivities().empty());
}

TEST_F(LiveActivityCenterTest, updatesOfEndedOrUnknownActivitiesAreSkippedButComplete) {
  auto activity = center.request(kType, json::Value::object(), state("Tokyo", "24"));
  ASSERT_TRUE(activity);
  // The end step is queued first, so both updates below find the activity already ended or
  // unknown; they are skipped, yet each completion still runs.
  center.end(activity->id, state("Tokyo", "25"), ActivityDismissalPolicy::Default);
  int completions = 0;
  center.update(activity->id, state("Kyoto", "20"), [&] { ++completions; });
  center.update("no-such-id", state("Kyoto", "20"), [&] { ++completions; });
  env.runUntilIdle();
  EXPECT_EQ(completions, 2);
  auto shown = center.allActivities();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].contentState["temperature"].asText(), "25");  // the final state, kept
}

TEST_F(LiveActivityCenterTest, requestFailsAndChangesNothingWhenRefused) {
  // The flag is stored, so a fresh instance also reads it as off.
  ASSERT_TRUE(center.setActivitiesEnabled(false));
  EXPECT_FALSE(LiveActivityCenter().areActivitiesEnabled());
  auto refused = center.request(kType, json::Value::object(), state("Tokyo", "24"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, foundation::ErrorKind::Refused);

  ASSERT_TRUE(center.setActivitiesEnabled(true));
  // The first request takes the scripted error and the second passes a content state that is not
  // an object; neither may leave an activity behind.
  center.failNextRequest(foundation::makeError(foundation::ErrorKind::Unavailable, "scripted"));
  EXPECT_FALSE(center.request(kType, json::Value::object(), state("Tokyo", "24")));
  EXPECT_FALSE(center.request(kType, json::Value::object(), json::Value("not an object")));
  EXPECT_TRUE(center.activities(kType).empty());

  // The store is filled to kMaxActiveActivities; one more request is Refused and the count stays
  // at the limit.
  for (std::size_t i = 0; i < LiveActivityCenter::kMaxActiveActivities; ++i) {
    ASSERT_TRUE(center.request(kType, json::Value::object(), state("Tokyo", "24")));
  }
  auto overLimit = center.request(kType, json::Value::object(), state("Tokyo", "24"));
  ASSERT_FALSE(overLimit);
  EXPECT_EQ(overLimit.error().kind, foundation::ErrorKind::Refused);
  EXPECT_EQ(center.activities(kType).size(), LiveActivityCenter::kMaxActiveActivities);
}

TEST_F(LiveActivityCenterTest, activitiesLeftRunningEndAfterEightHoursAndLeaveFourHoursLater) {
  // Timeline: one activity at 0 h, four at 2 h reaching the limit of five, a sixth refused; at 8 h
  // the first ends by itself, at 10 h the four others do, and at 12 h the first leaves the lock
  // screen.
  constexpr double kHour = 3600.0;
  auto early = center.request(kType, json::Value::object(), state("Tokyo", "24"));
  ASSERT_TRUE(early);
  env.advance(2 * kHour);
  // Four more launches that never end theirs: the limit is reached.
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(center.request(kType, json::Value(), state("Osaka", "2")));
  EXPECT_FALSE(center.request(kType, json::Value::object(), state("Kyoto", "20")));

  env.advance(6 * kHour - 1);
  EXPECT_EQ(center.activities(kType).size(), 5u);
  env.advance(1);  // eight hours after the first one started
  // A fresh instance also sees only four running once the eight hours are up.
  auto running = LiveActivityCenter().activities(kType);
  ASSERT_EQ(running.size(), 4u);
  EXPECT_EQ(std::count_if(running.begin(), running.end(),
                          [&](const LiveActivity& a) { return a.id == early->id; }),
            0);
  auto shown = center.allActivities();
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0].state, ActivityState::Ended);
  // The automatic end is stamped at exactly start plus eight hours.
  EXPECT_EQ(shown[0].updatedAt, early->startedAt + 8 * kHour);
  // Its place counts for a new activity at once.
  ASSERT_TRUE(center.request(kType, json::Value::object(), state("Kyoto", "20")));

  env.advance(2 * kHour);  // the four from two hours later end by themselves too
  // At 10 h only the activity requested at 8 h is still active.
  EXPECT_EQ(center.activities(kType).size(), 1u);
  env.advance(2 * kHour - 1);
  // One second short of 12 h: the five ended entries plus the active one.
  EXPECT_EQ(center.allActivities().size(), 6u);
  env.advance(1);  // the first has now been ended for four hours: off the lock screen
  shown = center.allActivities();
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_NE(shown[0].id, early->id);
  ASSERT_TRUE(center.setActivitiesEnabled(true));  // any write drops it from the file
  // Dismissed entries are hidden on reading, but their text is only gone from the file after a
  // write.
  EXPECT_EQ(storeText().find(early->id), std::string::npos);
}

TEST_F(LiveActivityCenterTest, userEditedEnabledFlagIsHonouredAndAnUnreadableStoreIsEmpty) {
  // A hand-written store holding nothing but the flag still counts as disabled.
  ASSERT_TRUE(DeviceDirectory::writeFileAtomically(
      DeviceDirectory::systemDir() / "live-activities.json", R"({"enabled": false})"));
  EXPECT_FALSE(center.areActivitiesEnabled());
  ASSERT_TRUE(DeviceDirectory::writeFileAtomically(
      DeviceDirectory::systemDir() / "live-activities.json", "{broken"));
  EXPECT_TRUE(center.areActivitiesEnabled());
  EXPECT_TRUE(center.allActivities().empty());
  ASSERT_TRUE(center.request(kType, json::Value::object(), state("Tokyo", "24")));
  EXPECT_NE(storeText().find("\"enabled\": true"), std::string::npos);
}

TEST_F(LiveActivityCenterTest, anUpdateThatChangesNothingWritesNothing) {
  auto activity = center.request(kType, json::Value::object(), state("Tokyo", "24"));
  ASSERT_TRUE(activity);
  const auto file = DeviceDirectory::systemDir() / "live-activities.json";
  // The test takes a changed inode as the sign that the file was rewritten.
  auto inode = [&file] {
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0);
    return st.st_ino;
  };
  const auto written = inode();
  env.advance(60.0);
  int completed = 0;
  center.update(activity->id, state("Tokyo", "24"), [&] { ++completed; });
  env.runUntilIdle();
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(inode(), written);
  // updatedAt also stays at the request time even though 60 s have passed.
  EXPECT_EQ(center.activities(kType)[0].updatedAt, activity->updatedAt);

  center.update(activity->id, state("Tokyo", "25"));
  env.runUntilIdle();
  EXPECT_NE(inode(), written);
  EXPECT_EQ(center.activities(kType)[0].contentState["temperature"].asText(), "25");
}

TEST_F(LiveActivityCenterTest, theFirstReadRemovesTemporaryFilesKilledWritersLeft) {
  // The first read must remove the stale temporary and keep the fresh one.
  const auto left = testing::leaveTemporariesBeside(DeviceDirectory::systemDir() /
                                                    std::string(LiveActivityCenter::kFileName));
  EXPECT_TRUE(center.areActivitiesEnabled());
  EXPECT_FALSE(std::filesystem::exists(left.stale));
  EXPECT_TRUE(std::filesystem::exists(left.fresh));
}

// A store file the way a crash, a full disk or another program may leave it.
std::string hostileStore(const std::string& contentState, std::size_t copies = 1) {
  // Builds `copies` activities with ids A0, A1 and so on, each carrying the given content state
  // verbatim, so the nesting depth and size are entirely up to the caller.
  std::string text = R"({"enabled": true, "activities": [)";
  for (std::size_t i = 0; i < copies; ++i) {
    if (i > 0) text += ",";
    text += R"({"id": "A)" + std::to_string(i) + R"(", "attributesType": ")" + kType +
            R"(", "state": "active", "startedAt": 1700000000, "contentState": )" + contentState +
            "}";
  }
  return text + "]}";
}

TEST_F(LiveActivityCenterTest, aStoreFileOutOfBoundsIsRefusedOnceAndMovedAside) {
  // 100,000 levels of array nesting inside the content state.
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  // 2 << 20 is 2,097,152 characters, about 2 MiB of text in one value.
  const std::string large = R"({"city": ")" + std::string(2 << 20, 'x') + R"("})";
  const struct {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"a content state nested 100,000 deep", hostileStore(R"({"a": )" + deep + "}"),
       "nested deeper"},
      {"a content state of 2 MB", hostileStore(large), "larger than"},
      {"10,000 activities", hostileStore(R"({"city": "Tokyo"})", 10'000), "larger than"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(DeviceDirectory::writeFileAtomically(
        DeviceDirectory::systemDir() / "live-activities.json", c.text));
    foundation::ConsoleCapture console;
    EXPECT_TRUE(center.allActivities().empty());
    // Exactly one console line per bad file, naming the file, the reason and the corrupt- name it
    // was moved to.
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_NE(console.lines()[0].find("System/live-activities.json refused"), std::string::npos);
    EXPECT_NE(console.lines()[0].find(c.reason), std::string::npos) << console.lines()[0];
    EXPECT_NE(console.lines()[0].find("moved aside as live-activities.json.corrupt-"),
              std::string::npos);
    // The next reader starts clean, and the app can start an activity again.
    console.clear();
    // The bad file was moved away, so the second read finds no file and logs nothing.
    EXPECT_TRUE(center.allActivities().empty());
    ASSERT_TRUE(center.request(kType, json::Value::object(), state("Tokyo", "24")));
    EXPECT_EQ(center.allActivities().size(), 1u);
    EXPECT_TRUE(console.lines().empty());
    // Removing the store lets the next case start with only its own file.
    std::filesystem::remove(DeviceDirectory::systemDir() / "live-activities.json");
  }
}

// Twelve active entries (even ids) and twelve ended ones (odd ids) are written; the reader keeps
// the first five active, 0 to 8, and the last ten ended, 5 to 23, in file order.
TEST_F(LiveActivityCenterTest, aStoreKeepsFiveActiveAndTheLastTenEnded) {
  std::string text = R"({"activities": [)";
  for (int i = 0; i < 24; ++i) {
    // Ended and active alternate, newest last.
    const bool ended = i % 2 == 1;
    text += std::string(i > 0 ? "," : "") + R"({"id": ")" + std::to_string(i) +
            R"(", "attributesType": ")" + kType + R"(", "contentState": {}, "state": ")" +
            (ended ? "ended" : "active") + R"(", "startedAt": 1700000000)" +
            (ended ? R"(, "dismissAt": 1800000000})" : "}");
  }
  ASSERT_TRUE(DeviceDirectory::writeFileAtomically(
      DeviceDirectory::systemDir() / "live-activities.json", text + "]}"));
  std::vector<std::string> ids;
  for (const auto& activity : center.allActivities()) ids.push_back(activity.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"0", "2", "4", "5", "6", "7", "8", "9", "11", "13", "15",
                                           "17", "19", "21", "23"}));
  // Five active entries are already kept, so a new request hits the limit.
  EXPECT_EQ(center.request(kType, json::Value::object(), state("Tokyo", "24")).error().kind,
            foundation::ErrorKind::Refused);
}

TEST_F(LiveActivityCenterTest, aContentStateTheStoreCannotHoldIsRefusedAndNotStored) {
  auto large = state("Tokyo", "24");
  // 2 << 20 'N' characters push the content state past what the store holds.
  large.set("wdir_cardinal", std::string(2 << 20, 'N'));
  auto requested = center.request(kType, json::Value::object(), large);
  ASSERT_FALSE(requested);
  // Refused as InvalidInput before anything is stored.
  EXPECT_EQ(requested.error().kind, foundation::ErrorKind::InvalidInput);
  EXPECT_TRUE(center.allActivities().empty());

  auto running = center.request(kType, json::Value::object(), state("Tokyo", "24"));
  ASSERT_TRUE(running);
  foundation::ConsoleCapture console;
  bool completed = false;
  // An oversized update is dropped on the loop with a console note, yet its completion still runs
  // and the old state stays.
  center.update(running->id, large, [&] { completed = true; });
  env.runUntilIdle();
  EXPECT_TRUE(completed);
  EXPECT_TRUE(console.contains("an update was dropped"));
  EXPECT_EQ(center.allActivities()[0].contentState["city"].asText(), "Tokyo");
}

}  // namespace
}  // namespace corvane::system
