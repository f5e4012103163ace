// The host's record of a picture: the line callers read, and a file that stays in the
// snapshot directory whatever the extension calls its widgets.

#include "home/HostSnapshots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/json/Value.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::home {
namespace {

namespace fs = std::filesystem;

TEST(HostSnapshotsTest, aWidgetPictureIsLoggedAndKeptUnderASafeName) {
  testing::TestEnvironment environment;
  const fs::path shots = environment.deviceDir() / "shots";
  HostSnapshots snapshots(shots, 2);
  const PlacedWidget widget{"../1", "com.corvane.tests", "../../Kind x",
                            widgets::WidgetFamily::systemSmall, ""};
  extensions::DrawnWidget picture;
  picture.scale = 2;
  picture.pixels = ui::Bitmap::rgba(40, 40);
  picture.texts = {"Kyoto", "21°"};
  picture.images = {"sun"};
  // Where the extension drew them, in pixels of the picture.
  picture.layout.texts = {{"Kyoto", ui::Rect::make(4, 6, 30, 10), ui::Rect::make(5, 7, 20, 8)},
                          {"21°", ui::Rect::make(4, 20, 16, 12), {}}};

  foundation::ConsoleCapture console;
  snapshots.widgetShown(widget, picture, WidgetScheduler::PictureKind::placeholder);
  EXPECT_EQ(console.lines(), std::vector<std::string>{
                                 "corvane-home: widget ../1 (../../Kind x, systemSmall) shows its "
                                 "placeholder; texts: Kyoto | 21°; images: sun"});
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(shots)) {
    files.push_back(entry.path().filename().string());
  }
  std::sort(files.begin(), files.end());
  const std::string name = "widget-___1-______Kind_x-systemSmall.png";
  EXPECT_EQ(files, (std::vector<std::string>{name, name + ".layout.json"}));
  // Beside it, the widget's texts with their frames in points.
  auto text = foundation::DeviceDirectory::readFile(shots / (name + ".layout.json"));
  ASSERT_TRUE(text.ok());
  const json::Value layout = json::parse(*text);
  EXPECT_EQ(layout["scale"].asDouble(), 2);
  EXPECT_EQ(layout["texts"],
            json::parse(R"([{"text": "Kyoto", "frame": [2, 3, 15, 5], "ink": [2.5, 3.5, 10, 4]},
                            {"text": "21°", "frame": [2, 10, 8, 6], "ink": [0, 0, 0, 0]}])"));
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
