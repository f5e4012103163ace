/*
 * Checks how WidgetCenter counts timeline reload requests and keeps that count, with the time of
 * the last request, in a JSON record under the system directory. Counts must survive being read
 * back from that file. The first read sweeps away stale temporaries left beside the record. A
 * record that cannot be taken as a count starts again from zero.
 */
#include "platform/widgets/WidgetCenter.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/DeviceDirectory.h"
#include "tests/support/LeftTemporaries.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::widgets {
namespace {

using foundation::DeviceDirectory;

class WidgetCenterTest : public ::testing::Test {
 protected:
  // The virtual clock starts at 1'700'000'000 seconds, so a request made after advancing 2.5 is
  // stamped 1'700'000'002.5.
  testing::TestEnvironment env{1'700'000'000.0};
};

TEST_F(WidgetCenterTest, eachReloadRequestIsCountedWithItsTimeInTheSystemFolder) {
  EXPECT_EQ(WidgetCenter::reloadCount(), 0u);
  EXPECT_FALSE(WidgetCenter::record().lastRequestAt);

  WidgetCenter::shared().reloadAllTimelines();
  env.advance(2.5);
  WidgetCenter::shared().reloadAllTimelines();

  const auto record = WidgetCenter::record();
  EXPECT_EQ(record.reloadCount, 2u);
  EXPECT_EQ(record.lastRequestAt, 1'700'000'002.5);
  auto text = DeviceDirectory::readFile(DeviceDirectory::systemDir() / "widget-reloads.json");
  ASSERT_TRUE(text);
  // The persisted text is checked as well as the in-memory record, so the count must really have
  // reached the file.
  EXPECT_NE(text->find("\"reloadCount\": 2"), std::string::npos);
}

TEST_F(WidgetCenterTest, theFirstReadRemovesWhatKilledWritersLeftAMinuteAgo) {
  const auto left = testing::leaveTemporariesBeside(DeviceDirectory::systemDir() /
                                                    std::string(WidgetCenter::kFileName));
  // Reading the count is what triggers the sweep, so it has to come before the files are checked.
  EXPECT_EQ(WidgetCenter::reloadCount(), 0u);
  EXPECT_FALSE(std::filesystem::exists(left.stale));
  EXPECT_TRUE(std::filesystem::exists(left.fresh));  // its writer may be at work
}

TEST_F(WidgetCenterTest, anUnreadableRecordStartsCountingAgain) {
  ASSERT_TRUE(DeviceDirectory::writeFileAtomically(
      DeviceDirectory::systemDir() / "widget-reloads.json", R"({"reloadCount": -4})"));
  // A negative count is not taken up: counting restarts at 0, and the next reload makes it 1
  // rather than continuing from -4.
  EXPECT_EQ(WidgetCenter::reloadCount(), 0u);
  WidgetCenter::shared().reloadAllTimelines();
  EXPECT_EQ(WidgetCenter::reloadCount(), 1u);
}

}  // namespace
}  // namespace corvane::widgets
