#include "platform/system/SystemFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/DeviceDirectory.h"
#include "tests/support/LeftTemporaries.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::system {
namespace {

using foundation::DeviceDirectory;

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

}  // namespace
}  // namespace corvane::system
