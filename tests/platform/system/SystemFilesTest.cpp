#include "platform/system/SystemFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/FolderLock.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/LeftTemporaries.h"
#include "tests/support/LockedFolder.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::system {
namespace {

using foundation::DeviceDirectory;
using foundation::FolderLock;

// Another process that keeps System/ locked: an update waits for it once, is not made, and the
// updates after it do not wait until one has the lock again.
TEST(SystemFiles, anUpdateGivesWayToALockHeldPastTheWait) {
  testing::TestEnvironment env;
  FolderLock::setWaitForTesting(std::chrono::milliseconds(20));
  const std::string name = "placed-widgets.json";
  auto update = [&name](int value) {
    bool called = false;
    auto status = updateSystemFile(name, {}, {}, [&called, value](auto) {
      called = true;
      return std::optional<std::string>("{\"value\": " + std::to_string(value) + "}\n");
    });
    EXPECT_EQ(called, status.ok());
    return status;
  };
  testing::LockedFolder locked(DeviceDirectory::systemDir());
  ASSERT_TRUE(locked.held());
  auto first = update(1);
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error().kind, foundation::ErrorKind::Unavailable);
  EXPECT_EQ(first.error().message,
            "another process holds System/ past the wait; placed-widgets.json is not changed "
            "this time");
  FolderLock::setWaitForTesting(std::chrono::milliseconds(10'000));  // would be waited for
  EXPECT_FALSE(update(2));
  EXPECT_EQ(FolderLock::waitsInVain(), 1u);
  EXPECT_FALSE(std::filesystem::exists(DeviceDirectory::systemDir() / name));

  locked.release();
  ASSERT_TRUE(update(3));
  EXPECT_EQ((*readSystemFile(name))["value"].asInt64(), 3);
}

TEST(SystemFiles, theFirstReadRemovesTemporaryFilesKilledWritersLeft) {
  testing::TestEnvironment env;
  ASSERT_TRUE(writeSystemFile("device.json", json::Value::object({{"name", "Phone"}})));
  const auto folder = DeviceDirectory::systemDir();
  const auto left = testing::leaveTemporariesBeside(folder / "device.json");
  const auto otherFile = testing::leaveTemporariesBeside(folder / "telephony.json").stale;

  EXPECT_EQ((*readSystemFile("device.json"))["name"].asText(), "Phone");
  EXPECT_FALSE(std::filesystem::exists(left.stale));
  EXPECT_TRUE(std::filesystem::exists(left.fresh));  // a writer may be at work on it
  EXPECT_TRUE(std::filesystem::exists(otherFile));   // not this file's
}

// What an outside hand leaves in place of a System/ file is refused at once, before a byte is
// read: the program neither waits on it nor fills its memory, and starts clean next time.
TEST(SystemFiles, whatIsNoRegularFileOrPastItsBoundIsRefusedOnceAndMovedAside) {
  for (const auto& c : testing::kHostileFiles) {
    SCOPED_TRACE(c.name);
    testing::TestEnvironment env;
    const auto file = DeviceDirectory::systemDir() / "widget-reloads.json";
    testing::placeHostileFile(file, c.kind, foundation::JsonLimits{}.maxBytes);
    foundation::ConsoleCapture console;
    EXPECT_EQ(readSystemFile("widget-reloads.json"), std::nullopt);
    ASSERT_EQ(console.lines().size(), 1u);
    const std::string line = console.lines()[0];
    EXPECT_EQ(line.find(std::string("System/widget-reloads.json refused (") + c.reason), 0u)
        << line;
    EXPECT_NE(line.find("; moved aside as widget-reloads.json.corrupt-1700000000"),
              std::string::npos)
        << line;
    console.clear();
    EXPECT_EQ(readSystemFile("widget-reloads.json"), std::nullopt);
    EXPECT_TRUE(console.lines().empty());
  }
}

}  // namespace
}  // namespace corvane::system
