/*
 * Tests ReloadWatcher on the virtual clock. It polls the shared WidgetCenter's reload requests
 * every kPollSeconds and calls its callback once for each poll that finds requests made since the
 * last one. Requests made before the watcher exists are not reported. A reload counter at the top
 * of its range still yields one call per request.
 */
#include "home/ReloadWatcher.h"

#include <gtest/gtest.h>

#include "platform/foundation/DeviceDirectory.h"
#include "platform/widgets/WidgetCenter.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::home {
namespace {

TEST(ReloadWatcherTest, noticesTheAppsRequestsOncePerPollThatFindsThem) {
  testing::TestEnvironment environment;
  auto& center = widgets::WidgetCenter::shared();
  // This request predates the watcher, so its first poll reports nothing.
  center.reloadAllTimelines();  // before the host started: not for it
  int changes = 0;
  ReloadWatcher watcher([&] { ++changes; });
  environment.advance(ReloadWatcher::kPollSeconds);
  EXPECT_EQ(changes, 0);

  // Two requests between polls are reported as a single change at the next poll.
  center.reloadAllTimelines();
  center.reloadAllTimelines();
  EXPECT_EQ(changes, 0) << "noticed on the next poll";
  environment.advance(ReloadWatcher::kPollSeconds);
  EXPECT_EQ(changes, 1);
  // Ten polls with no new request report nothing further.
  environment.advance(10 * ReloadWatcher::kPollSeconds);
  EXPECT_EQ(changes, 1);
  center.reloadAllTimelines();
  environment.advance(ReloadWatcher::kPollSeconds);
  EXPECT_EQ(changes, 2);
}

TEST(ReloadWatcherTest, aCounterAtItsLargestValueStillTellsOfEachRequest) {
  testing::TestEnvironment environment;
  // Seeds the center's file with a reloadCount one below the largest signed 64-bit value.
  ASSERT_TRUE(foundation::DeviceDirectory::writeFileAtomically(
      foundation::DeviceDirectory::systemDir() / widgets::WidgetCenter::kFileName,
      R"({"reloadCount": 9223372036854775806, "lastRequestAt": 1})"));
  int changes = 0;
  ReloadWatcher watcher([&] { ++changes; });
  // Each of three requests is reported once, including those made after the count can rise no
  // further.
  for (int request = 1; request <= 3; ++request) {
    widgets::WidgetCenter::shared().reloadAllTimelines();
    environment.advance(ReloadWatcher::kPollSeconds);
    EXPECT_EQ(changes, request);
  }
  // The count stops at kMaxReloadCount instead of wrapping around.
  EXPECT_EQ(widgets::WidgetCenter::reloadCount(), widgets::WidgetCenter::kMaxReloadCount);
}

}  // namespace
}  // namespace corvane::home
