/*
 * Tests Image loading and pixel access. SetUp points the bundle's resource directory at a per-test
 * folder and clears the image cache, and TearDown clears it again, so a cached image from another
 * test cannot answer a lookup. writePng writes a small RGBA file through libpng's simplified API.
 * The tests cover lookup by name and its cache, the bounds checks in pixelColor, and ImageContext
 * drawing with an oval clip at scale 2.
 */
#include "platform/ui/Image.h"

#include <gtest/gtest.h>
#include <png.h>

#include "platform/foundation/Bundle.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::ui {
namespace {

class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(resources / "images");
    foundation::Bundle::setResourceDirectoryForTesting(resources);
    Image::clearCache();
  }
  void TearDown() override { Image::clearCache(); }
  // A 3×2 PNG: red, green, blue / transparent, white, half-transparent black.
  void writePng(const std::string& name) {
    const std::uint8_t pixels[] = {255, 0, 0, 255, 0,   255, 0,   255, 0, 0, 255, 255,
                                   0,   0, 0, 0,   255, 255, 255, 255, 0, 0, 0,   128};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = 3;
    image.height = 2;
    image.format = PNG_FORMAT_RGBA;
    // The row stride of 12 is 3 pixels × 4 bytes.
    ASSERT_TRUE(png_image_write_to_file(&image, (resources / "images" / (name + ".png")).c_str(), 0,
                                        pixels, 12, nullptr));
  }

  testing::TestEnvironment env;
  std::filesystem::path resources = env.deviceDir() / "resources";
};

TEST_F(ImageTest, namedImagesComeFromTheResourcesOrNotAtAll) {
  writePng("029-battery-2");
  auto image = Image::named("029-battery-2");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->size(), (Size{3, 2}));
  ASSERT_TRUE(image->bitmap());
  EXPECT_EQ(image->bitmap()->bytesPerRow, 12);
  // Two lookups of the same name return the same object, which shows the second one came from the
  // cache.
  EXPECT_EQ(Image::named("029-battery-2.png"), Image::named("029-battery-2.png")) << "cached";
  // Pixel (1,1) is the middle of the second row, which is white.
  EXPECT_EQ(image->pixelColor(1, 1), Color::white());
  EXPECT_EQ(image->pixelColor(2, 1), Color::rgba8(0, 0, 0, 128));

  EXPECT_EQ(Image::named("missing"), nullptr);
  // A name that climbs out of the images folder with ".." finds nothing, even though the file
  // exists.
  EXPECT_EQ(Image::named("../images/029-battery-2"), nullptr);
  EXPECT_EQ(Image::named(""), nullptr);
}

TEST_F(ImageTest, pixelColorNeverReadsPastItsData) {
  Bitmap short4 = Bitmap::rgba(2, 2);
  // 12 bytes hold three RGBA pixels, so (0,1) can still be read but (1,1), the fourth pixel,
  // cannot.
  short4.data.resize(12);  // one pixel short
  Bitmap gray{2, 2, 1, 2, std::vector<std::uint8_t>(4, 200)};
  auto full = Image::fromBitmap(Bitmap::rgba(2, 2));
  auto truncated = Image::fromBitmap(short4);
  auto oneByte = Image::fromBitmap(gray);

  struct Case {
    const Image* image;
    int x, y;
    bool some;
  } cases[] = {
      {full.get(), 1, 1, true},     {full.get(), 2, 0, false},     {full.get(), 0, 2, false},
      {full.get(), -1, 0, false},   {truncated.get(), 0, 1, true}, {truncated.get(), 1, 1, false},
      {oneByte.get(), 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(c.image->pixelColor(c.x, c.y).has_value(), c.some);
  }
  // A placeholder has no pixel data to read.
  EXPECT_FALSE(Image::placeholder("p", {2, 2})->pixelColor(0, 0));
}

TEST_F(ImageTest, anOvalClipMakesACircleImageWithTransparentCorners) {
  ImageContext square({8, 8}, true, 1);
  square.fill(Rect::make(0, 0, 8, 8), Color::red());
  auto source = square.image();

  // At scale 2 an 8-point context has a 16-pixel-wide bitmap, and pixelColor takes pixel
  // coordinates, so (8,8) is the centre.
  ImageContext context({8, 8}, false, 2);
  context.clipToOval(Rect::make(0, 0, 8, 8));
  context.draw(*source, {0, 0});
  auto circle = context.image();
  EXPECT_EQ(circle->size(), (Size{8, 8}));
  EXPECT_EQ(circle->bitmap()->width, 16);
  EXPECT_EQ(circle->pixelColor(8, 8), Color::red());
  // The four corner pixels fall outside the oval and stay fully transparent.
  for (auto [x, y] : {std::pair{0, 0}, {15, 0}, {0, 15}, {15, 15}}) {
    EXPECT_EQ(circle->pixelColor(x, y)->a, 0) << x << "," << y;
  }
}

}  // namespace
}  // namespace corvane::ui
