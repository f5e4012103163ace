// The legibility checks over a drawn picture (tests/support/Legibility.h) tell glyph pixels of
// unequal sizes, faces drawn off their grid, ideographs on too small a grid and pictures whose
// pixels are not whole points from texts and pictures drawn right.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/render/DrawingLog.h"
#include "platform/render/FontMap.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "tests/support/Legibility.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::render {
namespace {

// `text` in `family` at `size` on a black label, drawn at `scale` into `picture` with its layout
// and glyphs beside it.
void draw(const std::string& text, const std::string& family, double size, double scale,
          const std::filesystem::path& picture) {
  auto label = ui::Label::make(ui::Rect::make(0, 0, 200, 40));
  label->setBackgroundColor(ui::Color::black());
  label->setTextColor(ui::Color::white());
  label->setFont(*ui::Font::named(family, size));
  label->setText(text);
  DrawingLog log;
  log.recordGlyphs();
  ViewRenderer renderer({scale, std::nullopt});
  std::optional<Surface> surface;
  {
    DrawingLog::Scope scope(log);
    surface = renderer.render(*label);
  }
  ASSERT_EQ(test::keepPicture(picture, *surface, log, scale), "");
}

TEST(GlyphPixelCheck, tellsUnevenAndOffGridGlyphsFromPixelFacesDrawnRight) {
  corvane::testing::TestEnvironment env;
  ASSERT_TRUE(installBundleFonts().ok());
  const auto file = foundation::Bundle::main().pathForResource("fonts/fontmap", "txt");
  ASSERT_TRUE(file);
  const auto read = foundation::DeviceDirectory::readFile(*file);
  ASSERT_TRUE(read.ok());
  const std::string text = *read;
  // An outline face drawn as a pixel face: its dots lie off the pixel grid.
  // A family with a 10-pixel face alone: ideographs have no larger grid to go to.
  auto drawing = FontMap::parse(text +
                                "\nOutlined = DotGothic16 ; pixel\n"
                                "Tiny = Corvane Biwidth 10 ; pixel\n");
  ASSERT_TRUE(drawing.ok());
  // The same map with a wrong grid for the 16-pixel face.
  auto wrongGrid = FontMap::parse("grid 12 = Corvane Song 16\n" + text);
  ASSERT_TRUE(wrongGrid.ok());
  FontMap::install(*drawing);

  const auto dir = corvane::testing::makeTempDir("corvane-glyph-pixel-check");
  constexpr const char* kLatin = "Sunrise / Sunset 12:45";
  constexpr const char* kChinese = "周三 12时 差";
  struct Case {
    const char* text;
    const char* family;
    double size;
    double scale;
    const FontMap* checkedWith;
    bool faulty;
  } cases[] = {
      {kLatin, "Minecraft", 12, 1, &*drawing, false},
      {kLatin, "Minecraft", 12, 3, &*drawing, false},
      {kLatin, "Minecraft", 13, 2, &*drawing, false},
      {kLatin, "Minecraft", 32, 3, &*drawing, false},
      {kLatin, "Zpix", 12, 3, &*drawing, false},
      {kLatin, "Outlined", 16, 3, &*drawing, true},
      {kLatin, "Outlined", 32, 3, &*drawing, true},
      {kLatin, "Minecraft", 16, 1, &*wrongGrid, true},
      {kLatin, "Tiny", 10, 2, &*drawing, false},
      {kChinese, "Minecraft", 10, 1, &*drawing, false},
      {kChinese, "Minecraft", 10, 3, &*drawing, false},
      {kChinese, ".PixelSystemFont", 20, 2, &*drawing, false},
      {kChinese, "Tiny", 10, 1, &*drawing, true},
      {kChinese, "Tiny", 10, 3, &*drawing, true},
  };
  for (const Case& c : cases) {
    const std::string name = std::string(c.text == kLatin ? "latin-" : "chinese-") + c.family +
                             "-" + std::to_string(static_cast<int>(c.size)) + "@" +
                             std::to_string(static_cast<int>(c.scale)) + "x.png";
    SCOPED_TRACE(name);
    draw(c.text, c.family, c.size, c.scale, dir / name);
    const auto faults = test::glyphPixelFaults(dir / name, *c.checkedWith);
    EXPECT_EQ(!faults.empty(), c.faulty) << (faults.empty() ? "" : faults.front());
  }
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(installBundleFonts().ok());
}

// A picture whose own pixels are not each a whole number of points (16 pixels drawn at 24 or 8
// points) is told from one whose pixels are (at 16 and 32 points), at every scale; the check
// reads the drawing's log as it is, with nothing written.
TEST(GlyphPixelCheck, tellsPicturesOffThePointGridFromPicturesOnIt) {
  corvane::testing::TestEnvironment env;
  ASSERT_TRUE(installBundleFonts().ok());
  for (const double side : {16.0, 32.0, 24.0, 8.0, 20.0}) {
    for (const double scale : {1.0, 2.0, 3.0}) {
      SCOPED_TRACE(::testing::Message() << side << " pt @" << scale << "x");
      auto view = ui::ImageView::make(ui::Rect::make(0, 0, side, side));
      ui::Bitmap bitmap = ui::Bitmap::rgba(16, 16);
      std::fill(bitmap.data.begin(), bitmap.data.end(), 0xFF);
      view->setImage(ui::Image::fromBitmap(std::move(bitmap)));
      view->setContentMode(ui::ContentMode::scaleToFill);
      DrawingLog log;
      log.recordGlyphs();
      {
        DrawingLog::Scope scope(log);
        ViewRenderer({scale, std::nullopt}).render(*view);
      }
      ASSERT_EQ(log.pictures.size(), 1u);
      const auto faults = test::glyphPixelFaults("picture", log, scale, FontMap::current());
      const bool whole = std::fmod(side, 16) == 0;
      EXPECT_EQ(faults.empty(), whole) << (faults.empty() ? "" : faults.front());
    }
  }
}

}  // namespace
}  // namespace corvane::render
