// A label that shrinks its text to fit its width, drawn by the renderer: a pixel face comes in
// the sizes of its grids, so the label takes the largest of them that fits, in the face it
// has unshrunk, and cuts its text only when even the smallest its minimum scale allows is too
// wide.

#include <gtest/gtest.h>

#include <string>

#include "platform/render/DrawingLog.h"
#include "platform/render/FontMap.h"
#include "platform/render/TextPainter.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/Label.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::render {
namespace {

// The face `text` is drawn in at `size` points of `family`, as its typeface.
std::string typefaceAt(const std::string& family, double size, const std::string& text) {
  const FontMap::Drawn drawn = FontMap::current().drawn(*ui::Font::named(family, size), text);
  return FontMap::typefaceOf(drawn.faces.substr(0, drawn.faces.find(',')));
}

TEST(LabelShrinkTest, aShrunkLabelTakesTheLargestSizeOfItsFaceThatFits) {
  corvane::testing::TestEnvironment env;
  ASSERT_TRUE(installBundleFonts().ok());
  struct Case {
    const char* text;
    double size;
    double width;
    double minimumScale;
    double shrunk;  // the size it is drawn at
    bool cut;
  } cases[] = {
      // The saved-cities title: 32 points, at least half of it, in the room beside the star.
      {"特里凡得琅", 32, 140, 0.5, 28, false},
      {"特里凡得琅", 32, 126, 0.5, 24, false},
      {"布宜诺斯艾利斯", 32, 126, 0.5, 16, false},
      {"布宜诺斯艾利斯", 32, 100, 0.5, 16, true},  // 16 is the least it may take: cut there
      {"Tokyo", 32, 126, 0.5, 32, false},          // fits as it is
      // A long Latin title keeps the text face at every step, never the small 10-pixel one.
      {"Tezoatlan de Segura y Luna", 32, 300, 0.5, 24, false},
      {"Tezoatlan de Segura y Luna", 32, 200, 0.25, 16, false},
      {"Tezoatlan de Segura y Luna", 32, 120, 0.25, 12, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " in " << c.width << " pt");
    auto label = ui::Label::make(ui::Rect::make(0, 0, c.width, 40));
    label->setFont(*ui::Font::named("Minecraft", c.size));
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(c.minimumScale);
    label->setText(std::string(c.text));
    DrawingLog log;
    {
      DrawingLog::Scope scope(log);
      ViewRenderer({2, std::nullopt}).render(*label);
    }
    EXPECT_DOUBLE_EQ(label->effectivePointSize(), c.shrunk);
    ASSERT_EQ(log.texts.size(), 1u);
    const DrawingLog::Text& drawn = log.texts.front();
    EXPECT_DOUBLE_EQ(drawn.pointSize, c.shrunk);
    EXPECT_EQ(drawn.cut, c.cut);
    if (c.cut) continue;
    // Whole, in its own face, and at no larger size of that face.
    EXPECT_LE(drawn.ink.width() / 2, c.width);
    EXPECT_EQ(typefaceAt("Minecraft", c.shrunk, c.text), typefaceAt("Minecraft", c.size, c.text));
    const auto larger =
        FontMap::current().shrinkSizes(*ui::Font::named("Minecraft", c.size), c.text, c.shrunk + 1);
    ASSERT_TRUE(larger);
    for (const double size : *larger) {
      EXPECT_GT(TextPainter::shared().measureWidth(c.text, *ui::Font::named("Minecraft", size)),
                c.width)
          << size << " pt would fit";
    }
  }
}

}  // namespace
}  // namespace corvane::render
