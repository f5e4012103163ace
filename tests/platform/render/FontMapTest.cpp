#include "platform/render/FontMap.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/render/TextPainter.h"
#include "tests/support/TestEnvironment.h"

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

// A pixel family is drawn only at whole multiples of its faces' grids, in points, whatever the
// scale: the nearest multiple, the smaller of two as near, the larger grid of two that give the
// same size; the faces of the chosen grid come first. Latin text keeps to the typeface of the
// family's first face and to an unscaled face at its own grid; text with wide characters keeps
// to grids of 12 and more, in any face.
TEST(FontMap, pixelSizesMoveToTheNearestMultipleOfAGridOfTheirFace) {
  const auto map = FontMap::parse(
      "grid 12 = Song 12\ngrid 13 = Song 13\ngrid 16 = Dot 16, Unifont\n"
      "Minecraft = Song 12, Song 13, Dot 16, Unifont ; pixel\n"
      "Blocky = Unifont ; pixel\nSmooth = DejaVu Sans\n");
  ASSERT_TRUE(map.ok()) << map.error().message;
  for (const char* family : {"Minecraft", "Blocky", "Smooth"}) ui::Font::registerFamily(family);
  struct Case {
    const char* family;
    double points;
    double drawn;
    int grid;
    const char* faces;
  } cases[] = {
      {"Minecraft", 12, 12, 12, "Song 12, Song 13, Dot 16, Unifont"},
      {"Minecraft", 13, 13, 13, "Song 13, Song 12, Dot 16, Unifont"},
      {"Minecraft", 14, 13, 13, "Song 13, Song 12, Dot 16, Unifont"},  // 13 and 15 absent: 13
      {"Minecraft", 16, 13, 13, "Song 13, Song 12, Dot 16, Unifont"},  // not in another face
      {"Minecraft", 19, 24, 12, "Song 12, Song 13, Dot 16, Unifont"},  // 13 and 24: nearer
      {"Minecraft", 10, 12, 12, "Song 12, Song 13, Dot 16, Unifont"},  // below every grid
      {"Minecraft", 25, 24, 12, "Song 12, Song 13, Dot 16, Unifont"},  // 24 and 26: smaller
      {"Minecraft", 48, 48, 12, "Song 12, Song 13, Dot 16, Unifont"},  // 4 × 12
      {"Blocky", 13, 16, 16, "Unifont"},  // a face without a grid line has Unifont's
      {"Blocky", 23, 16, 16, "Unifont"},
      {"Smooth", 15, 15, 0, "DejaVu Sans"},  // not a pixel family: as asked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.family << " " << c.points << " pt");
    const FontMap::Drawn drawn = map->drawn(*ui::Font::named(c.family, c.points));
    EXPECT_DOUBLE_EQ(drawn.pointSize, c.drawn);
    EXPECT_EQ(drawn.grid, c.grid);
    EXPECT_EQ(drawn.faces, c.faces);
    // A drawn size is drawn as it is: measuring it again gives the same.
    EXPECT_DOUBLE_EQ(map->drawnPointSize(*ui::Font::named(c.family, drawn.pointSize)), c.drawn);
  }
  // A small unscaled face draws the smallest Latin only; wide characters keep off a grid below
  // 12 where the family has a larger one, whatever the Latin beside them.
  const auto small = FontMap::parse(
      "grid 10 = Tiny 10 ; unscaled\ngrid 12 = Song 12\ngrid 16 = Dot 16\n"
      "Minecraft = Song 12, Dot 16, Tiny 10 ; pixel\nTiny = Tiny 10 ; pixel\n");
  ASSERT_TRUE(small.ok()) << small.error().message;
  ui::Font::registerFamily("Tiny");
  struct WideCase {
    const char* family;
    double points;
    const char* text;
    double drawn;
    int grid;
  } wideCases[] = {
      {"Minecraft", 10, "12 AM", 10, 10},
      {"Minecraft", 11, "12 AM", 10, 10},
      {"Minecraft", 20, "MON", 24, 12},  // never the small face doubled
      {"Minecraft", 10, "周三 12时", 12, 12},
      {"Minecraft", 11, "差", 12, 12},
      {"Minecraft", 20, "差", 16, 16},        // 16 and 24, in any face: the smaller
      {"Minecraft", 10, "ｘ", 12, 12},        // a full-width form
      {"Minecraft", 10, "\xe5\x91", 10, 10},  // a cut character is not wide
      {"Tiny", 10, "周三", 10, 10},           // no larger grid to go to
      {"Tiny", 30, "MON", 10, 10},            // nor any other size
  };
  for (const WideCase& c : wideCases) {
    SCOPED_TRACE(::testing::Message() << c.family << " " << c.points << " pt " << c.text);
    const FontMap::Drawn drawn = small->drawn(*ui::Font::named(c.family, c.points), c.text);
    EXPECT_DOUBLE_EQ(drawn.pointSize, c.drawn);
    EXPECT_EQ(drawn.grid, c.grid);
  }
  EXPECT_EQ(map->gridOf("Song 13"), 13);
  EXPECT_EQ(map->gridOf("Something Else"), FontMap::kPixelGrid);
  EXPECT_TRUE(small->isUnscaled("Tiny 10"));
  EXPECT_FALSE(small->isUnscaled("Song 12"));
  for (const char* text : {"grid 0 = Song", "grid 12x = Song", "grid 12 = ", "grid -2 = Song",
                           "grid 10 = Tiny 10 ; bold"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(FontMap::parse(text).ok());
  }
  EXPECT_EQ(FontMap::typefaceOf("Corvane Song 12"), "Corvane Song");
  EXPECT_EQ(FontMap::typefaceOf("Corvane Zero"), "Corvane Zero");
  EXPECT_EQ(FontMap::typefaceOf("Unifont"), "Unifont");
}

// A text that shrinks to fit takes the sizes below its own in its own face, largest first,
// down to the smallest it may take; a family that is not a pixel family has no steps.
TEST(FontMap, shrinkSizesStayInTheTextsFace) {
  const auto map = FontMap::parse(
      "grid 10 = Tiny 10 ; unscaled\ngrid 12 = Song 12\ngrid 16 = Song 16, Dot 16\n"
      "Minecraft = Song 12, Song 16, Dot 16, Tiny 10 ; pixel\nSmooth = DejaVu Sans\n");
  ASSERT_TRUE(map.ok()) << map.error().message;
  for (const char* family : {"Minecraft", "Smooth"}) ui::Font::registerFamily(family);
  using Sizes = std::vector<double>;
  struct Case {
    double points;
    const char* text;
    double smallest;
    Sizes sizes;
  } cases[] = {
      {32, "Tokyo", 16, Sizes{24, 16}},           // 32 is 2 × 16; 24 is 2 × 12
      {32, "Tokyo", 1, Sizes{24, 16, 12}},        // never the unscaled face
      {25, "布宜诺斯艾利斯", 12, Sizes{16, 12}},  // 24, then the grids below it
      {12, "Tokyo", 6, Sizes{}},                  // nothing smaller in its face
      {10, "Tokyo", 6, Sizes{}},                  // the small face has one size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.points << " pt " << c.text);
    const auto sizes =
        map->shrinkSizes(*ui::Font::named("Minecraft", c.points), c.text, c.smallest);
    ASSERT_TRUE(sizes);
    EXPECT_EQ(*sizes, c.sizes);
  }
  EXPECT_FALSE(map->shrinkSizes(*ui::Font::named("Smooth", 20), "Tokyo", 10));
}

// The bundle's map gives each family one face for Latin text at every size a screen or a
// widget asks for, from the 10-point captions to the pad's 280-point numbers: the text's role
// (words, large digits, Chinese) decides its face, never its size. Only the smallest text is
// drawn in the 10-pixel face, at its own size.
TEST(FontMap, latinTextKeepsOneFacePerFamilyAtEverySize) {
  ASSERT_TRUE(installBundleFonts().ok());
  const FontMap& map = FontMap::current();
  for (const char* family : {"Minecraft", "PixelPlay", "Zpix", ".PixelSystemFont"}) {
    SCOPED_TRACE(family);
    std::set<std::string> faces;
    for (double points = 5; points <= 280; points += 0.5) {
      const FontMap::Drawn drawn = map.drawn(*ui::Font::named(family, points), "Temperature 12°");
      const std::string face = drawn.faces.substr(0, drawn.faces.find(','));
      if (drawn.pointSize <= 10) {
        EXPECT_TRUE(map.isUnscaled(face)) << points << " pt is drawn in " << face;
        continue;
      }
      EXPECT_FALSE(map.isUnscaled(face)) << points << " pt is drawn in " << face;
      faces.insert(FontMap::typefaceOf(face));
    }
    EXPECT_EQ(faces.size(), 1u) << ::testing::PrintToString(faces);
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
  struct Case {
    const char* text;
    const char* family;
    double points;
    const char* face;
  } cases[] = {
      {"Sunny", "Minecraft", 16, "Corvane Song 16"},
      {"Sunny", "Minecraft", 12, "Corvane Song 12"},
      {"Sunny", "Minecraft", 10, "Corvane Biwidth 10"},
      {"紫外线指数", "Zpix", 13, "Corvane Song 13"},
      {"紫外線指數", "Zpix", 15, "Corvane Song 15"},
      // Chinese in the text family comes from the Song strike of its grid.
      {"线", "Minecraft", 16, "Corvane Song 16"},
      {"0", "PixelPlay", 32, "Corvane Song 16"},
      {"1", "PixelPlay", 26, "Corvane Song 13"},
      {"12", "PixelPlay", 10, "Corvane Biwidth 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(painter.faceFor(c.text, *ui::Font::named(c.family, c.points)), c.face);
  }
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
// nothing. The build's strikes come with every configuration; the installed faces the map
// names first (DejaVu Sans, the system font's) are not in this one.
TEST(FontMap, aFontConfigurationWithoutTheFacesIsRefused) {
  ASSERT_TRUE(installBundleFonts().ok());
  const auto dir = corvane::testing::makeTempDir("corvane-fontmap-test");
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
      EXPECT_NE(used.error().message.find("DejaVu Sans"), std::string::npos)
          << used.error().message;
    }
    EXPECT_TRUE(FontMap::current().missingFaces().empty());
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace corvane::render
