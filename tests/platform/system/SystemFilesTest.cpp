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

// A writer never writes what its own reader would move aside: at the reader's bounds it
// writes, one past them it says why and leaves the file as it was, whether it replaces the file
// or changes it under the folder's lock.
TEST(SystemFiles, aWriterWritesOnlyWhatItsReaderTakes) {
  const foundation::JsonLimits limits{
      .maxBytes = 1024, .maxTextBytes = 16, .maxDepth = 4, .maxListItems = 4};
  const ShapeCheck named = [](const json::Value& value) {
    return value["name"].isString() ? "" : "no name";
  };
  const struct {
    const char* what;
    json::Value value;
    const char* refused;  // nullptr: written
  } cases[] = {
      {"a text at the bound", json::Value::object({{"name", std::string(16, 'n')}}), nullptr},
      {"a text past it", json::Value::object({{"name", std::string(17, 'n')}}),
       "a text longer than 16 bytes"},
      {"a list past its bound",
       json::Value::object({{"name", "x"}, {"list", json::Value::array({1, 2, 3, 4, 5})}}),
       "a list of more than 4 items"},
      {"not of its shape", json::Value::object({{"other", "x"}}), "no name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TestEnvironment env;
    const auto kept = json::Value::object({{"name", "kept"}});
    ASSERT_TRUE(writeSystemFile("named.json", kept, limits, named));
    const auto text = c.value.renderPretty(2);
    ASSERT_TRUE(text);
    const foundation::Status statuses[] = {
        writeSystemFile("named.json", c.value, limits, named),
        updateSystemFile("named.json", limits, named,
                         [&](std::optional<json::Value>) { return std::optional(*text); }),
    };
    for (const auto& status : statuses) {
      if (!c.refused) {
        EXPECT_TRUE(status);
        continue;
      }
      ASSERT_FALSE(status);
      EXPECT_EQ(status.error().kind, foundation::ErrorKind::Refused);
      EXPECT_EQ(status.error().message, std::string("System/named.json not written (") + c.refused +
                                            ", which its reader refuses); the file is kept as "
                                            "it was");
    }
    foundation::ConsoleCapture console;
    const auto read = readSystemFile("named.json", limits, named);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, c.refused ? kept : c.value);
    EXPECT_TRUE(console.lines().empty());
  }
}

}  // namespace
}  // namespace corvane::system
