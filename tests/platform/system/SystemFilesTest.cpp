#include "platform/system/SystemFiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/foundation/DeviceDirectory.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::system {
namespace {

using foundation::DeviceDirectory;

TEST(SystemFiles, theFirstReadRemovesTemporaryFilesKilledWritersLeft) {
  testing::TestEnvironment env;
  ASSERT_TRUE(writeSystemFile("device.json", json::Value::object({{"name", "Phone"}})));
  const auto folder = DeviceDirectory::systemDir();
  const auto stale = folder / "device.json.tmp.4242.1";
  const auto fresh = folder / "device.json.tmp.4242.2";
  const auto otherFile = folder / "telephony.json.tmp.4242.3";
  for (const auto& path : {stale, fresh, otherFile}) std::ofstream(path) << "{";
  const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 120, 0}};
  for (const auto& path : {stale, otherFile})
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);

  EXPECT_EQ((*readSystemFile("device.json"))["name"].asText(), "Phone");
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(fresh));      // a writer may be at work on it
  EXPECT_TRUE(std::filesystem::exists(otherFile));  // not this file's
}

}  // namespace
}  // namespace corvane::system
