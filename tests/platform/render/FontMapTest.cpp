#include "platform/render/FontMap.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/Bundle.h"
#include "platform/render/TextPainter.h"

namespace corvane::render {
namespace {

TEST(FontMap, parsesFamiliesFacesAndPixelStyle) {
  auto map = FontMap::parse(
      "# comment\n\nMinecraft = DotGothic16, Unifont ; pixel\n.SystemFont = DejaVu Sans\n");
  ASSERT_TRUE(map.ok()) << map.error().message;
  ASSERT_EQ(map->entries().size(), 2u);
  const auto* pixel = map->find("Minecraft");
  ASSERT_NE(pixel, nullptr);
  EXPECT_EQ(pixel->faces, "DotGothic16, Unifont");
  EXPECT_TRUE(pixel->pixel);
  EXPECT_FALSE(map->find(".SystemFont")->pixel);
  EXPECT_EQ(map->find("Zpix"), nullptr);
}

TEST(FontMap, refusesMalformedLines) {
  for (const char* text :
       {"Minecraft DotGothic16", "Minecraft = ", " = Unifont", "Minecraft = Unifont ; bold"}) {
    SCOPED_TRACE(text);
    auto map = FontMap::parse(text);
    ASSERT_FALSE(map.ok());
    EXPECT_NE(map.error().message.find("line 1"), std::string::npos);
  }
}

// A pixel font's size moves onto its 16-pixel grid at the drawing scale when the nearest whole
// multiple lies within 15 %, and stays as asked otherwise.
TEST(FontMap, pixelSizesSnapToTheirGridOnlyWhenItIsNear) {
  struct Case {
    double points;
    double scale;
    double drawn;
  } cases[] = {
      {16, 1, 16},        // on the grid already
      {15, 1, 16},        // 6.7 % up
      {14, 1, 16},        // 14.3 % up
      {13, 1, 13},        // 23 % to 16: kept
      {26, 1, 26},        // 23 % to 32: kept
      {15, 2, 16},        // 30 px to 32
      {13, 2, 13},        // 26 px: 32 lies 23 % away, kept
      {12, 2, 12},        // 24 px lies halfway: 16 px is 33 % away, kept
      {28, 2, 24},        // 56 px lies halfway between 48 and 64: the smaller, 14.3 % down
      {23, 2, 24},        // 46 px to 48
      {128, 2, 128},      // 256 px, sixteen cells
      {12, 3, 32.0 / 3},  // 36 px to 32, 11 % down
      {20, 3, 64.0 / 3},  // 60 px to 64, 6.7 % up
      {5, 1, 5},          // under half a cell: no multiple to go to
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.points << " pt at " << c.scale << "x");
    EXPECT_DOUBLE_EQ(FontMap::snappedPixelSize(c.points, c.scale), c.drawn);
  }
  const auto map = FontMap::parse("Minecraft = DotGothic16 ; pixel\nSmooth = DejaVu Sans\n");
  ASSERT_TRUE(map.ok());
  ui::Font::registerFamily("Minecraft");
  ui::Font::registerFamily("Smooth");
  EXPECT_DOUBLE_EQ(map->drawnPointSize(*ui::Font::named("Minecraft", 15), 2), 16);
  EXPECT_DOUBLE_EQ(map->drawnPointSize(*ui::Font::named("Smooth", 15), 2), 15);
}

// The bundle's map names faces that are installed, and the app's three families resolve to
// them, Chinese included.
TEST(FontMap, bundleFamiliesResolveToInstalledPixelFaces) {
  ASSERT_TRUE(installBundleFonts().ok());
  EXPECT_TRUE(FontMap::current().missingFaces().empty());
  for (const char* family : {"Minecraft", "PixelPlay", "Zpix"}) {
    SCOPED_TRACE(family);
    EXPECT_TRUE(ui::Font::isRegistered(family));
    EXPECT_TRUE(FontMap::current().find(family)->pixel);
  }
  auto& painter = TextPainter::shared();
  EXPECT_EQ(painter.faceFor("Sunny", *ui::Font::named("Minecraft", 15)), "DotGothic16");
  EXPECT_EQ(painter.faceFor("紫外线指数", *ui::Font::named("Zpix", 15)), "Unifont");
  // Simplified Chinese in the Latin pixel font still finds a face that has the characters.
  EXPECT_EQ(painter.faceFor("线", *ui::Font::named("Minecraft", 15)), "Unifont");
}

// The programs read the bundle's own small font configuration, not the system's whole set-up,
// and still find every face of the map.
TEST(FontMap, theBundlesFontConfigurationIsTheOneInUse) {
  ASSERT_TRUE(installBundleFonts().ok());
  const auto conf = foundation::Bundle::main().pathForResource("fonts/fonts", "conf");
  ASSERT_TRUE(conf);
  bool loaded = false;
  FcStrList* files = FcConfigGetConfigFiles(nullptr);
  while (const FcChar8* file = FcStrListNext(files)) {
    loaded = loaded || std::filesystem::equivalent(reinterpret_cast<const char*>(file), *conf);
  }
  FcStrListDone(files);
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(FontMap::current().missingFaces().empty());
}

// A configuration that does not load, or finds none of the faces, is refused and changes
// nothing.
TEST(FontMap, aFontConfigurationWithoutTheFacesIsRefused) {
  ASSERT_TRUE(installBundleFonts().ok());
  const auto dir = std::filesystem::temp_directory_path() / "corvane-fontmap-test";
  std::filesystem::create_directories(dir);
  struct Case {
    const char* text;
    foundation::ErrorKind kind;
  };
  for (const Case& c : {
           Case{"<fontconfig><dir>/nonexistent-font-folder</dir></fontconfig>",
                foundation::ErrorKind::NotFound},
           Case{"<fontconfig><dir>", foundation::ErrorKind::InvalidInput},
       }) {
    SCOPED_TRACE(c.text);
    std::ofstream(dir / "fonts.conf") << c.text;
    const auto used = FontMap::current().useFontConfiguration(dir / "fonts.conf");
    ASSERT_FALSE(used.ok());
    EXPECT_EQ(used.error().kind, c.kind);
    if (c.kind == foundation::ErrorKind::NotFound) {
      EXPECT_NE(used.error().message.find("DotGothic16"), std::string::npos);
    }
    EXPECT_TRUE(FontMap::current().missingFaces().empty());
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace corvane::render
