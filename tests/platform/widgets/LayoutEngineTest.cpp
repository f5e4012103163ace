// What a person sees of a laid-out widget: texts inside their frames when drawn, spacers and
// flexible frames sharing the space, alignment, negative padding.

#include "platform/widgets/LayoutEngine.h"

#include <gtest/gtest.h>

#include "platform/render/DrawingLog.h"
#include "platform/render/WidgetRenderer.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/LayoutMetrics.h"
#include "platform/widgets/Layouts.h"
#include "platform/widgets/Text.h"
#include "tests/platform/widgets/WidgetTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::widgets {
namespace {

using testsupport::inkBounds;
using testsupport::layOut;
using testsupport::within;

Font minecraftFont(double size) {
  return Font::custom("Minecraft", size);
}

class LayoutEngineTest : public ::testing::Test {
 protected:
  corvane::testing::TestEnvironment env;
  render::WidgetRenderer renderer{2};
};

TEST_F(LayoutEngineTest, aTextIsDrawnInsideTheFrameItWasMeasuredFor) {
  struct Case {
    const char* text;
    Font font;
    double maxWidth;
    std::optional<int> lines;
  };
  const Case cases[] = {
      {"Shanghai", minecraftFont(15), 90, {}},
      {"Partly Cloudy and Windy in the Afternoon", minecraftFont(15), 70, {}},
      {"Partly Cloudy and Windy in the Afternoon", minecraftFont(15), 70, 2},
      {"上海市浦东新区陆家嘴", Font::custom("Zpix", 15), 50, {}},
      {"30", Font::custom("PixelPlay", 80), 200, {}},
      {"Heavy Thunderstorms", Font::headline(), 60, {}},
      {"24~31", Font::custom("PixelPlay", 8), 40, {}},
  };
  const ui::Size box{220, 140};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const View view = Text(c.text).font(c.font).lineLimit(c.lines).frame(
        FlexibleFrame{.maxWidth = c.maxWidth, .maxHeight = 120});
    const Inspector inspector = layOut(view, box);
    const InspectedNode text = *inspector.find(NodeKind::text);
    EXPECT_LE(text.frame().width(), c.maxWidth);
    if (c.lines) {
      EXPECT_EQ(text.resolved().drawnLines, *c.lines);
    }

    const auto ink = inkBounds(renderer.renderView(view, {}, box), renderer.scale());
    ASSERT_TRUE(ink);
    EXPECT_TRUE(within(*ink, text.frame(), 0.5))
        << "ink " << ink->x() << "," << ink->y() << " " << ink->width() << "x" << ink->height()
        << " frame " << text.frame().x() << "," << text.frame().y() << " " << text.frame().width()
        << "x" << text.frame().height();
  }
}

TEST_F(LayoutEngineTest, aTextKeepsOnlyTheLinesItsHeightHolds) {
  const View view = Text("Light rain shower with wind and a chance of thunder")
                        .font(minecraftFont(15))
                        .frame(FlexibleFrame{.maxWidth = 90, .maxHeight = 40});
  const Inspector inspector = layOut(view, {120, 60});
  const InspectedNode text = *inspector.find(NodeKind::text);
  EXPECT_EQ(text.resolved().drawnLines, 2);
  EXPECT_LE(text.frame().height(), 40);
  const auto ink = inkBounds(renderer.renderView(view, {}, {120, 60}), renderer.scale());
  ASSERT_TRUE(ink);
  EXPECT_TRUE(within(*ink, text.frame(), 0.5));
}

// A number offered less width than it needs is drawn smaller, in a size of its own face, whole
// and inside its frame, and keeps its own line height; words, texts with blanks and numbers
// that no size of their face fits (the small 10-pixel face is another face) are wrapped or cut
// as before.
TEST_F(LayoutEngineTest, aNumberTooWideIsDrawnSmallerInsteadOfCut) {
  struct Case {
    const char* text;
    Font font;
    double maxWidth;
    bool shrinks;
  };
  const Case cases[] = {
      {"11", Font::custom("PixelPlay", 70), 40, true},
      {"-39~-24", minecraftFont(15), 44, true},
      {"−5°", Font::custom("PixelPlay", 70), 40, true},
      {"100%", minecraftFont(15), 25, true},
      {"-39~-24", minecraftFont(15), 40, false},
      {"11", Font::custom("PixelPlay", 70), 200, false},
      {"Yakutsk", minecraftFont(15), 30, false},
      {"100 % + 12.75", minecraftFont(15), 40, false},
      {"1234567890", minecraftFont(15), 10, false},
  };
  const ui::Size box{220, 140};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.maxWidth));
    const View view = Text(c.text).font(c.font).frame(FlexibleFrame{.maxWidth = c.maxWidth});
    const Inspector inspector = layOut(view, box);
    const InspectedNode text = *inspector.find(NodeKind::text);
    const ResolvedNode& node = text.resolved();
    ASSERT_EQ(node.shrunkFont.has_value(), c.shrinks);
    if (!c.shrinks) continue;
    EXPECT_LT(node.shrunkFont->size(), c.font.size());
    EXPECT_GT(node.shrunkFont->size(), 10);
    EXPECT_LE(text.frame().width(), c.maxWidth);
    const Inspector whole = layOut(Text(c.text).font(c.font), box);
    EXPECT_DOUBLE_EQ(text.frame().height(), whole.find(NodeKind::text)->frame().height());

    render::DrawingLog log;
    render::DrawingLog::Scope scope(log);
    const auto ink = inkBounds(renderer.renderView(view, {}, box), renderer.scale());
    ASSERT_TRUE(ink);
    EXPECT_TRUE(within(*ink, text.frame(), 0.5));
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_FALSE(log.texts[0].cut);
  }
}

TEST_F(LayoutEngineTest, aSpacersMinimumLengthIsKeptWhenSpaceRunsShort) {
  for (double width : {120.0, 200.0, 400.0}) {
    SCOPED_TRACE(width);
    const View view = HStack({Text("Humidity and rain today").font(minecraftFont(15)), Spacer(40),
                              Text("24~31").font(minecraftFont(15))});
    const Inspector inspector = layOut(view, {width, 80});
    const auto texts = inspector.findAll(NodeKind::text);
    const InspectedNode spacer = *inspector.find(NodeKind::spacer);
    EXPECT_GE(spacer.frame().width(), 40);
    EXPECT_GE(texts[1].frame().minX() - texts[0].frame().maxX(), 40);
    EXPECT_LE(texts[1].frame().maxX(), width + 0.01);
    // The short text is content: it is never squeezed by the spacer.
    EXPECT_NEAR(texts[1].frame().width(),
                layOut(Text("24~31").font(minecraftFont(15)), {400, 80}).root().frame().width(),
                0.01);
  }
}

TEST_F(LayoutEngineTest, contentIsSizedFirstAndGreedyChildrenShareTheRest) {
  // A large temperature beside a spacer keeps its whole width.
  const Inspector temperature =
      layOut(HStack({Spacer(), Text("30").font(Font::custom("PixelPlay", 80)),
                     Image("031-celsius").resizable().frame(16, 16)}),
             {126, 120});
  const InspectedNode digits = *temperature.find(NodeKind::text);
  EXPECT_EQ(digits.resolved().drawnLines, 0);
  EXPECT_NEAR(digits.frame().maxX() + kDefaultSpacing + 16, 126, 0.01);

  // A colour and a spacer take half each; a frame without a maximum shares like a spacer.
  const Inspector halves = layOut(HStack({ui::Color::white(), Spacer()}), {200, 50});
  EXPECT_NEAR(halves.find(NodeKind::color)->frame().width(), 100, 0.01);
  const Inspector thirds =
      layOut(HStack(VerticalAlignment::center, 0.0,
                    {Text("A").frame(FlexibleFrame{.maxWidth = infinity}), Spacer(0), Spacer(0)}),
             {300, 50});
  EXPECT_NEAR(thirds.find(NodeKind::flexibleFrame)->frame().width(), 100, 0.01);
}

// A reading is cut only when its row has no room left: a number beside a name takes its width
// before the name, and a column of readings beside a column of spacers gets what its rows
// need before the spacers share the rest.
TEST_F(LayoutEngineTest, aReadingTakesTheWidthFreeInItsRowBeforeItIsCut) {
  const Font font = minecraftFont(15);
  auto idealWidth = [&](const char* text) {
    return layOut(Text(text).font(font), {1000, 80}).root().frame().width();
  };
  auto widthOf = [](const Inspector& inspector, const char* text) {
    for (const InspectedNode& node : inspector.findAll(NodeKind::text)) {
      if (node.resolved().text == text) return node.frame().width();
    }
    return -1.0;
  };

  const Inspector nameAndRange =
      layOut(HStack({Text("Llanfairpwllgwyngyll").font(font).frame(FlexibleFrame{.maxWidth = 90}),
                     Spacer(4), Text("-118~-100").font(font)}),
             {126, 60});
  EXPECT_DOUBLE_EQ(widthOf(nameAndRange, "-118~-100"), idealWidth("-118~-100"));
  EXPECT_LT(widthOf(nameAndRange, "Llanfairpwllgwyngyll"), idealWidth("Llanfairpwllgwyngyll"));

  auto column = [&](const char* text) {
    return VStack({Spacer(), HStack({Text(text).font(font), Spacer()}), Spacer()});
  };
  for (double width : {260.0, 306.0}) {
    SCOPED_TRACE(width);
    const Inspector columns =
        layOut(HStack({column("Tokyo"), Spacer(40), column("100 % + 12.75")}), {width, 120});
    EXPECT_DOUBLE_EQ(widthOf(columns, "100 % + 12.75"), idealWidth("100 % + 12.75"));
    EXPECT_DOUBLE_EQ(widthOf(columns, "Tokyo"), idealWidth("Tokyo"));
  }
}

TEST_F(LayoutEngineTest, aLazyStackGivesEachChildItsIdealWidth) {
  const View a = Text("Tokyo").font(minecraftFont(15));
  const View b = Text("73 %").font(minecraftFont(15));
  const Inspector lazy = layOut(LazyHStack({a, Spacer(40), b}), {300, 80});
  const Inspector plain = layOut(HStack({a, Spacer(40), b}), {300, 80});
  EXPECT_DOUBLE_EQ(lazy.find(NodeKind::spacer)->frame().width(), 40);
  EXPECT_GT(plain.find(NodeKind::spacer)->frame().width(), 40);
  // Narrower than offered, the lazy row sits in the middle.
  const ui::Rect row = lazy.root().frame();
  EXPECT_NEAR(row.minX(), 300 - row.maxX(), 0.01);
}

TEST_F(LayoutEngineTest, aFlexibleFrameTakesWhatItMayAndAlignsItsContent) {
  struct Case {
    Alignment alignment;
    double x;  // where the text starts: 0 leading, 1 centred, 2 trailing
    double y;
  };
  const Case cases[] = {
      {Alignment::leading, 0, 1},    {Alignment::center, 1, 1},         {Alignment::trailing, 2, 1},
      {Alignment::topLeading, 0, 0}, {Alignment::bottomTrailing, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x * 3 + c.y);
    const View view =
        Text("Tokyo")
            .font(minecraftFont(15))
            .frame(FlexibleFrame{.maxWidth = 90, .maxHeight = 40, .alignment = c.alignment});
    const Inspector inspector = layOut(view, {120, 60});
    const ui::Rect frame = inspector.root().frame();
    EXPECT_DOUBLE_EQ(frame.width(), 90);
    EXPECT_DOUBLE_EQ(frame.height(), 40);
    const ui::Rect text = inspector.find(NodeKind::text)->frame();
    EXPECT_NEAR(text.minX() - frame.minX(), (frame.width() - text.width()) * c.x / 2, 0.01);
    EXPECT_NEAR(text.minY() - frame.minY(), (frame.height() - text.height()) * c.y / 2, 0.01);
    // What is drawn sits where the layout put it.
    const auto ink = inkBounds(renderer.renderView(view, {}, {120, 60}), renderer.scale());
    ASSERT_TRUE(ink);
    EXPECT_TRUE(within(*ink, text, 0.5));
  }
  // Offered less than its content needs, a frame with a maximum only takes the offer.
  const Inspector narrow = layOut(
      Text("Tokyo").font(minecraftFont(15)).frame(FlexibleFrame{.maxWidth = infinity}), {300, 60});
  EXPECT_DOUBLE_EQ(narrow.root().frame().width(), 300);
}

TEST_F(LayoutEngineTest, aNegativePaddingMovesTheViewPastTheEdge) {
  auto column = [](double top) {
    return VStack({Text("Tokyo").font(minecraftFont(15)),
                   Text("24~31").font(minecraftFont(15)).padding(Edges::top, top)});
  };
  const Inspector plain = layOut(column(0), {120, 100});
  const Inspector pulled = layOut(column(-10), {120, 100});
  const ui::Rect before = plain.findText("24~31")->frame();
  const ui::Rect after = pulled.findText("24~31")->frame();
  const ui::Rect first = pulled.findText("Tokyo")->frame();
  // The padded view is 10 points shorter and the text reaches 10 points above it.
  const ui::Rect padded = pulled.find(NodeKind::padding)->frame();
  EXPECT_DOUBLE_EQ(padded.height(), after.height() - 10);
  EXPECT_DOUBLE_EQ(after.minY(), padded.minY() - 10);
  EXPECT_NEAR(after.minY() - first.maxY(),
              before.minY() - plain.findText("Tokyo")->frame().maxY() - 10, 0.01);
  // On the picture the two lines come 10 points closer together.
  auto inkHeight = [&](double top) {
    return inkBounds(renderer.renderView(column(top), {}, {120, 100}), renderer.scale())->height();
  };
  EXPECT_NEAR(inkHeight(-10), inkHeight(0) - 10, 0.5);
}

TEST_F(LayoutEngineTest, anEmptyViewAddsNothingAndACustomViewAddsItsChildren) {
  auto medium = CustomView("MediumColumn", [](const Environment& e) -> View {
    if (e.widgetFamily != WidgetFamily::systemMedium) return EmptyView();
    return Group({Spacer(40), Text("73 %").font(minecraftFont(15))});
  });
  const View row = HStack({Text("Tokyo").font(minecraftFont(15)), medium});
  const Inspector small = layOut(row, {300, 80}, Environment::forFamily(WidgetFamily::systemSmall));
  const Inspector wide = layOut(row, {300, 80}, Environment::forFamily(WidgetFamily::systemMedium));

  // Small: the row is the text alone, without spacing after it.
  EXPECT_EQ(small.findAll(NodeKind::spacer).size(), 0u);
  EXPECT_DOUBLE_EQ(small.find(NodeKind::hStack)->frame().width(),
                   small.findText("Tokyo")->frame().width());
  // Medium: the spacer and the text join the row; the custom view covers both.
  const InspectedNode custom = *wide.findCustom("MediumColumn");
  EXPECT_GE(wide.find(NodeKind::spacer)->frame().width(), 40);
  EXPECT_DOUBLE_EQ(custom.frame().maxX(), wide.findText("73 %")->frame().maxX());
  EXPECT_DOUBLE_EQ(custom.frame().minX(), wide.find(NodeKind::spacer)->frame().minX());
}

TEST_F(LayoutEngineTest, depthStacksAndBackgroundsPlaceByTheirAlignment) {
  const View view =
      ZStack(Alignment::bottomTrailing, {ui::Color::black(), Text("A").font(minecraftFont(15))})
          .frame(100, 60)
          .background(Text("B").font(minecraftFont(15)), Alignment::topLeading);
  const Inspector inspector = layOut(view, {200, 100});
  const ui::Rect box = inspector.find(NodeKind::frame)->frame();
  EXPECT_DOUBLE_EQ(inspector.find(NodeKind::color)->frame().width(), 100);
  EXPECT_DOUBLE_EQ(inspector.findText("A")->frame().maxX(), box.maxX());
  EXPECT_DOUBLE_EQ(inspector.findText("A")->frame().maxY(), box.maxY());
  EXPECT_DOUBLE_EQ(inspector.findText("B")->frame().minX(), box.minX());
  EXPECT_DOUBLE_EQ(inspector.findText("B")->frame().minY(), box.minY());
}

}  // namespace
}  // namespace corvane::widgets
