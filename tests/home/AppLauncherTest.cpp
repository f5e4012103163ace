// A tap on a widget while the app's window is open: the URL goes through the app's door and no
// second app starts.

#include "home/AppLauncher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Console.h"
#include "platform/system/InstanceDoor.h"
#include "platform/system/URLOpener.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::home {
namespace {

TEST(AppLauncherTest, anOpenAppTakesTheURLThroughItsDoor) {
  testing::TestEnvironment environment;
  foundation::ConsoleCapture console;
  std::vector<std::string> arrived;
  auto door = system::InstanceDoor::open(system::InstanceDoor::pathFor("corvane"),
                                         [&](std::string url) { arrived.push_back(url); });
  ASSERT_TRUE(door.ok());
  AppLauncher::install(/*headless=*/true);

  EXPECT_TRUE(system::URLOpener::shared().open("corvane6499000001://open"));
  environment.runUntilIdle();
  EXPECT_EQ(arrived, std::vector<std::string>{"corvane6499000001://open"});
  EXPECT_TRUE(console.contains("corvane-home: brought the app to the front"));
  EXPECT_FALSE(console.contains("corvane-home: opened the app")) << "no second app starts";
  system::URLOpener::shared().resetForTesting();
}

}  // namespace
}  // namespace corvane::home
