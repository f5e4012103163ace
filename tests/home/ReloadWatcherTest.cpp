#include "home/ReloadWatcher.h"

#include <gtest/gtest.h>

#include "platform/widgets/WidgetCenter.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::home {
namespace {

TEST(ReloadWatcherTest, noticesTheAppsRequestsOncePerPollThatFindsThem) {
  testing::TestEnvironment environment;
  auto& center = widgets::WidgetCenter::shared();
  center.reloadAllTimelines();  // before the host started: not for it
  int changes = 0;
  ReloadWatcher watcher([&] { ++changes; });
  environment.advance(ReloadWatcher::kPollSeconds);
  EXPECT_EQ(changes, 0);

  center.reloadAllTimelines();
  center.reloadAllTimelines();
  EXPECT_EQ(changes, 0) << "noticed on the next poll";
  environment.advance(ReloadWatcher::kPollSeconds);
  EXPECT_EQ(changes, 1);
  environment.advance(10 * ReloadWatcher::kPollSeconds);
  EXPECT_EQ(changes, 1);
  center.reloadAllTimelines();
  environment.advance(ReloadWatcher::kPollSeconds);
  EXPECT_EQ(changes, 2);
}

}  // namespace
}  // namespace corvane::home
