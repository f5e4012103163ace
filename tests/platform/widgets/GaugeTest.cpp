// Gauges never trap and never draw a reversed range.

#include "platform/widgets/Gauge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/render/WidgetRenderer.h"
#include "platform/widgets/Text.h"
#include "tests/platform/widgets/WidgetTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestValues.h"

namespace corvane::widgets {
namespace {

using corvane::testing::kInf;
using corvane::testing::kNaN;

// Each row pairs raw inputs with the expected normalised gauge, whose fraction is (value − lower)
// / (upper − lower) after the bounds are ordered and the value clamped: "inside" gives (23 − 18) /
// (27 − 18) = 5/9, and "inverted range" turns 5,0 into 0,5, so 3 gives 0.6. A zero or infinite
// width gives fraction 0 rather than a division result.
TEST(GaugeValueTest, ordersClampsAndMeasuresAnyThreeNumbers) {
  struct Case {
    const char* what;
    double value, lower, upper;
    GaugeValue expected;
  };
  const Case cases[] = {
      {"inside", 23, 18, 27, {23, 18, 27, 5.0 / 9}},
      {"inverted range is ordered", 3, 5, 0, {3, 0, 5, 0.6}},
      {"inverted, value outside", 9, 5, 0, {5, 0, 5, 1}},
      {"zero width", 0, 0, 0, {0, 0, 0, 0}},
      {"zero width, value away", 7, 5, 5, {5, 5, 5, 0}},
      {"NaN value stands at the lower end", kNaN, 18, 27, {18, 18, 27, 0}},
      {"NaN value, inverted range", kNaN, 27, 18, {18, 18, 27, 0}},
      {"NaN bound counts as 0", 4, kNaN, 8, {4, 0, 8, 0.5}},
      {"above the range", 650, 0, 500, {500, 0, 500, 1}},
      {"below the range", -3, 0, 12, {0, 0, 12, 0}},
      {"infinite value", kInf, 0, 100, {100, 0, 100, 1}},
      {"range too wide to measure", 1, -kInf, kInf, {1, -kInf, kInf, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each field is checked separately so that a failure names the field, and SCOPED_TRACE names
    // the case.
    const GaugeValue g = GaugeValue::make(c.value, c.lower, c.upper);
    // Exact equality works for the infinite bounds, and no expected field holds NaN, which would
    // never compare equal.
    EXPECT_EQ(g.value, c.expected.value);
    EXPECT_EQ(g.lower, c.expected.lower);
    EXPECT_EQ(g.upper, c.expected.upper);
    // A tolerance is needed because fractions such as 5/9 come from floating division.
    EXPECT_NEAR(g.fraction, c.expected.fraction, 1e-12);
  }
}

class GaugePictureTest : public ::testing::Test {
 protected:
  // The value label is the same in every picture, so two surfaces can differ only through the
  // gauge's value and range.
  render::Surface draw(double value, double lower, double upper) {
    GaugeLabels labels;
    labels.currentValueLabel = Text("23").font(Font::custom("PixelPlay", 30));
    return renderer.renderWidget(
        Gauge(value, lower, upper, labels).gaugeStyle(GaugeStyle::accessoryCircular),
        Environment::forFamily(WidgetFamily::accessoryCircular));
  }
  // b is read at a's dimensions, so both surfaces must come from draw with the same family.
  static bool same(const render::Surface& a, const render::Surface& b) {
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        if (a.pixelRgba8(x, y) != b.pixelRgba8(x, y)) return false;
      }
    }
    return true;
  }
  corvane::testing::TestEnvironment env;
  render::WidgetRenderer renderer{2};
};

TEST_F(GaugePictureTest, oddRangesDrawAsTheirOrderedForm) {
  // Each odd gauge is drawn, and drawn exactly as the sound gauge it stands for.
  EXPECT_TRUE(same(draw(3, 5, 0), draw(3, 0, 5)));
  EXPECT_TRUE(same(draw(kNaN, 18, 27), draw(18, 18, 27)));
  // A zero-width range with the value away from it must look like an empty gauge: 5 in 0..0 is
  // clamped to 0 with fraction 0, the same as 0 in 0..1.
  EXPECT_TRUE(same(draw(5, 0, 0), draw(0, 0, 1)));
  EXPECT_TRUE(same(draw(650, 0, 500), draw(500, 0, 500)));
  // And the marker does move with the value.
  EXPECT_FALSE(same(draw(0, 0, 1), draw(1, 0, 1)));
}

TEST_F(GaugePictureTest, theCircularStylePlacesItsLabels) {
  GaugeLabels labels;
  labels.label = Text("UV");
  labels.currentValueLabel = Text("6");
  auto inspect = [&](GaugeLabels l) {
    return render::WidgetRenderer::inspect(
        Gauge(6, 0, 12, l).gaugeStyle(GaugeStyle::accessoryCircular),
        Environment::forFamily(WidgetFamily::accessoryCircular));
  };
  // With only a caption and a value label, the caption is shown below the centred value.
  const Inspector captioned = inspect(labels);
  const ui::Rect ring = captioned.find(NodeKind::gauge)->frame();
  const ui::Rect value = captioned.findText("6")->frame();
  const ui::Rect caption = captioned.findText("UV")->frame();
  EXPECT_NEAR(value.midX(), ring.midX(), 0.5);
  EXPECT_NEAR(value.midY(), ring.midY(), 0.5);
  EXPECT_GT(caption.minY(), value.maxY());  // in the opening at the bottom
  EXPECT_TRUE(testsupport::within(caption, ring));
  // 6 in 0..12 gives (6 − 0) / 12 = 0.5.
  EXPECT_DOUBLE_EQ(captioned.find(NodeKind::gauge)->gauge().fraction, 0.5);

  // With end labels the caption gives way; the ends sit left and right of the opening.
  labels.minimumValueLabel = Text("0");
  labels.maximumValueLabel = Text("12");
  const Inspector ended = inspect(labels);
  // The caption node stays in the tree but gets no frame.
  EXPECT_FALSE(ended.findText("UV")->isLaidOut());
  EXPECT_LT(ended.findText("0")->frame().maxX(), ring.midX());
  EXPECT_GT(ended.findText("12")->frame().minX(), ring.midX());
}

}  // namespace
}  // namespace corvane::widgets
