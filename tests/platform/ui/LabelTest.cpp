/*
 * Tests Font lookup and Label text layout. The font registry is reset before and after each test
 * and holds only the "Minecraft" family. The tests cover falling back to the system font, breaking
 * lines on CR, LF and CRLF, shrinking text to fit within a minimum scale, and where text is
 * placed, both centred by default and when a subclass adjusts the rect.
 */
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"

namespace corvane::ui {
namespace {

class LabelTest : public ::testing::Test {
 protected:
  // The font registry is the process's set of installed fonts, kept across tests; these tests
  // want it to hold exactly one family.
  void SetUp() override {
    Font::resetRegistryForTesting();
    Font::registerFamily("Minecraft");
  }
  void TearDown() override { Font::resetRegistryForTesting(); }
  testing::TestEnvironment env;
};

TEST_F(LabelTest, unknownFamiliesFallBackToTheSystemFont) {
  auto minecraft = Font::named("Minecraft", 15);
  ASSERT_TRUE(minecraft);
  EXPECT_FALSE(minecraft->isSystem());
  EXPECT_EQ(minecraft->pointSize(), 15);
  // An unregistered family gives an empty result rather than a fallback.
  EXPECT_FALSE(Font::named("NoSuchFont", 15));

  const Font fallback = Font::namedOrSystem("NoSuchFont", 13);
  EXPECT_TRUE(fallback.isSystem());
  EXPECT_EQ(fallback.pointSize(), 13);
  // The fallback compares equal to a system font of the same size.
  EXPECT_EQ(fallback, Font::system(13));
}

TEST_F(LabelTest, carriageReturnsAndNewlinesBreakLines) {
  auto label = Label::make(Rect::make(0, 0, 200, 100));
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\rb", {"a", "b"}},
      {"a\r\nb\nc", {"a", "b", "c"}},
      {"a\r", {"a", ""}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    label->setText(std::string(c.text));
    EXPECT_EQ(label->lines(), c.lines);
  }
}

TEST_F(LabelTest, fitToWidthShrinksNoFurtherThanTheMinimumScale) {
  auto label = Label::make(Rect::make(0, 0, 60, 20));
  label->setFont(Font::system(20));
  label->setText(std::string("ABCDEFGHIJ"));  // 10 × 0.6 em × 20 = 120 points
  EXPECT_EQ(label->effectivePointSize(), 20) << "off by default";
  label->setAdjustsFontSizeToFitWidth(true);
  EXPECT_EQ(label->effectivePointSize(), 20) << "a zero minimum scale never shrinks";
  label->setMinimumScaleFactor(0.25);
  // Fitting 120 points into 60 needs a scale of 0.5, which is above the 0.25 minimum, so the size
  // becomes 10.
  EXPECT_DOUBLE_EQ(label->effectivePointSize(), 10);
  label->setMinimumScaleFactor(0.75);
  // A minimum of 0.75 is above the 0.5 needed, so shrinking stops at 15 and the text stays too
  // wide.
  EXPECT_DOUBLE_EQ(label->effectivePointSize(), 15);
}

// Top-aligned text, as a subclass moves it.
class TopLabel : public Label {
 public:
  static std::shared_ptr<TopLabel> make(Rect frame) {
    // Uses new because the constructor is private and make_shared cannot reach it.
    return std::shared_ptr<TopLabel>(new TopLabel(frame));
  }
  // Draws into the rect that textRect computes for the text's lines, which the layout test shows
  // sits at the top.
  void drawText(Rect rect) override { Label::drawText(textRect(rect, numberOfLines())); }

 private:
  explicit TopLabel(Rect frame) : Label(frame) {}
};

TEST_F(LabelTest, textIsCentredUnlessASubclassMovesItsRect) {
  auto plain = Label::make(Rect::make(0, 0, 100, 100));
  auto top = TopLabel::make(Rect::make(0, 0, 100, 100));
  for (auto* l : {static_cast<Label*>(plain.get()), static_cast<Label*>(top.get())}) {
    l->setFont(Font::system(10));
    l->setNumberOfLines(0);
    l->setText(std::string("one\rtwo"));  // two lines of 12 points
  }
  // Two 12-point lines are 24 tall; centred in 100 they start at (100 − 24) / 2 = 38.
  EXPECT_EQ(plain->layoutText(), Rect::make(0, 38, 100, 24));
  EXPECT_EQ(top->layoutText(), Rect::make(0, 0, 100, 24));

  // A colour change requests exactly one redisplay.
  const auto before = plain->displayRequestCount();
  plain->setTextColor(Color::green());
  EXPECT_EQ(plain->displayRequestCount(), before + 1);
}

}  // namespace
}  // namespace corvane::ui
