#include "platform/render/FontMap.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace corvane::render
