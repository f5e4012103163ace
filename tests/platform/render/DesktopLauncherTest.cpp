#include "platform/render/DesktopLauncher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvane::render {
namespace {

// argv as a program gets it: writable strings and a null at the end.
struct Arguments {
  explicit Arguments(std::vector<std::string> all) : strings(std::move(all)) {
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(strings.size()); }
  std::vector<std::string> strings;
  std::vector<char*> pointers;
};

TEST(DesktopLauncher, takesItsOptionsAndLeavesTheRest) {
  Arguments args({"corvane", "--headless", "--snapshot", "/tmp/shots", "--scale", "3", "--tap",
                  "140,800@4.5", "--exit-after", "8"});
  int argc = args.argc();
  auto launcher = DesktopLauncher::fromArguments(argc, args.pointers.data());
  ASSERT_TRUE(launcher.ok()) << launcher.error().message;
  EXPECT_EQ(launcher->options().snapshotDir, std::filesystem::path("/tmp/shots"));
  EXPECT_EQ(launcher->options().scale, 3);
  ASSERT_EQ(launcher->options().taps.size(), 1u);
  EXPECT_EQ(launcher->options().taps[0].point, (ui::Point{140, 800}));
  EXPECT_EQ(launcher->options().taps[0].afterSeconds, 4.5);
  ASSERT_EQ(argc, 4);
  EXPECT_EQ(std::string(args.pointers[1]), "--headless");
  EXPECT_EQ(std::string(args.pointers[3]), "8");
  EXPECT_EQ(args.pointers[4], nullptr);
  EXPECT_TRUE(launcher->needsWindowHook(true));  // snapshots even without a window
}

TEST(DesktopLauncher, refusesBadValues) {
  for (std::vector<std::string> bad : {std::vector<std::string>{"corvane", "--scale", "0"},
                                       {"corvane", "--scale", "9"},
                                       {"corvane", "--scale", "2.5"},
                                       {"corvane", "--scale"},
                                       {"corvane", "--snapshot", ""},
                                       {"corvane", "--tap", "140,800"},
                                       {"corvane", "--tap", "140@800,4"},
                                       {"corvane", "--tap", "-1,2@3"}}) {
    SCOPED_TRACE(bad.back());
    Arguments args(bad);
    int argc = args.argc();
    EXPECT_FALSE(DesktopLauncher::fromArguments(argc, args.pointers.data()).ok());
  }
}

}  // namespace
}  // namespace corvane::render
