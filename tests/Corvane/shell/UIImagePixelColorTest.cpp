/*
 * Checks two shell helpers: pixelColor, which reads one pixel of an image at a point and answers
 * through a callback only once the test environment's queue runs, and mapThroughReverseTable,
 * which replaces characters using a JSON table read from the bundle's resource directory. The
 * pixel cases cover fractional coordinates, the right, bottom and negative edges, a bitmap whose
 * byte layout is not four bytes a pixel, and a placeholder image. The table test points the bundle
 * at a fresh directory and rewrites the file between calls, so a later call sees the rewritten
 * table.
 */
#include "Corvane/shell/UIImagePixelColor.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/Bundle.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::app {
namespace {

TEST(UIImagePixelColorTest, readsInsideThePictureOnlyAndAnswersOnTheMainQueue) {
  testing::TestEnvironment env;
  auto bitmap = ui::Bitmap::rgba(2, 2);
  // Row-major RGBA bytes: (0,0) red, (1,0) green, (0,1) blue, (1,1) white at alpha 128.
  bitmap.data = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  auto image = ui::Image::fromBitmap(std::move(bitmap));
  // Three bytes a pixel but read as four: the last pixel's bytes would pass the end.
  ui::Bitmap packed{2, 2, 3, 6, std::vector<std::uint8_t>(12, 7)};
  // Twelve bytes describe a 2x2 image at 3 bytes a pixel and 6 a row; the case at (1,1) expects no
  // color from it.
  auto rgb = ui::Image::fromBitmap(std::move(packed));

  struct Case {
    std::shared_ptr<const ui::Image> image;
    ui::Point point;
    std::optional<ui::Color> color;
  };
  // (1.9, 0.5) lands on pixel (1,0), so coordinates are cut down to the pixel grid; x or y equal
  // to the width or height is already outside, and -0.5 is refused even though it lies within one
  // pixel of 0.
  const Case cases[] = {
      {image, {0, 0}, ui::Color::red()},
      {image, {1.9, 0.5}, ui::Color::green()},
      {image, {1, 1}, ui::Color::rgba8(255, 255, 255, 128)},
      {image, {2, 0}, std::nullopt},  // the right edge
      {image, {0, 2}, std::nullopt},  // the bottom edge
      {image, {-0.5, 0}, std::nullopt},
      {rgb, {1, 1}, std::nullopt},
      {ui::Image::placeholder("none", {2, 2}), {0, 0}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.point.x) + "," + ::testing::PrintToString(c.point.y));
    bool answered = false;
    std::optional<ui::Color> color;
    pixelColor(c.image, c.point, [&](std::optional<ui::Color> read) {
      answered = true;
      color = read;
    });
    // The callback must not run synchronously; the answer arrives only when runUntilIdle drains
    // the queue.
    EXPECT_FALSE(answered);
    env.runUntilIdle();
    EXPECT_TRUE(answered);
    EXPECT_EQ(color, c.color);
  }
}

TEST(ReverseTableTest, mapsEachCharacterFoundInTheTable) {
  testing::TestEnvironment env;
  const auto resources = env.deviceDir() / "resources";
  std::filesystem::create_directories(resources);
  // An empty resource directory means the first call finds no table and returns its input
  // unchanged; the directory is reset at the end so other tests see the default.
  foundation::Bundle::setResourceDirectoryForTesting(resources);

  EXPECT_EQ(mapThroughReverseTable("abc"), "abc");  // no table at all

  std::ofstream(resources / "reverse") << R"({"a": "ɐ", "b": "q", "上": "下"})";
  // Keys found in the table are replaced, the multi-byte CJK one included, while 'c' and the
  // emoji, absent from the table, pass through.
  EXPECT_EQ(mapThroughReverseTable("abc上😀"), "ɐqc下😀");
  EXPECT_EQ(mapThroughReverseTable("xyz"), "xyz");

  // The stream truncates the file, and a table with one non-string value is dropped as a whole:
  // even 'a', which has a valid entry, stays unchanged.
  std::ofstream(resources / "reverse") << R"({"a": "ɐ", "b": 1})";
  EXPECT_EQ(mapThroughReverseTable("abc"), "abc");
  foundation::Bundle::setResourceDirectoryForTesting({});
}

}  // namespace
}  // namespace corvane::app
