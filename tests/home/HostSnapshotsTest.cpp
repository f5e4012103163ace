// The host's record of a picture: the line callers read, and a file that stays in the
// snapshot directory whatever the extension calls its widgets.

#include "home/HostSnapshots.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/Console.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::home {
namespace {

namespace fs = std::filesystem;

TEST(HostSnapshotsTest, aWidgetPictureIsLoggedAndKeptUnderASafeName) {
  testing::TestEnvironment environment;
  const fs::path shots = environment.deviceDir() / "shots";
  HostSnapshots snapshots(shots, 1);
  const PlacedWidget widget{"../1", "com.corvane.tests", "../../Kind x",
                            widgets::WidgetFamily::systemSmall, ""};
  extensions::DrawnWidget picture;
  picture.pixels = ui::Bitmap::rgba(2, 2);
  picture.texts = {"Kyoto", "21°"};
  picture.images = {"sun"};

  foundation::ConsoleCapture console;
  snapshots.widgetShown(widget, picture, WidgetScheduler::PictureKind::placeholder);
  EXPECT_EQ(console.lines(), std::vector<std::string>{
                                 "corvane-home: widget ../1 (../../Kind x, systemSmall) shows its "
                                 "placeholder; texts: Kyoto | 21°; images: sun"});
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(shots)) {
    files.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(files, std::vector<std::string>{"widget-___1-______Kind_x-systemSmall.png"});
  EXPECT_EQ(std::distance(fs::directory_iterator(environment.deviceDir()), {}), 1)
      << "nothing written beside the snapshot directory";

  // Without a directory only the line is written.
  HostSnapshots linesOnly(std::nullopt, 1);
  EXPECT_FALSE(linesOnly.keepsPictures());
  console.clear();
  linesOnly.widgetShown(widget, picture, WidgetScheduler::PictureKind::placeholder);
  EXPECT_EQ(console.lines().size(), 1u);
}

}  // namespace
}  // namespace corvane::home
