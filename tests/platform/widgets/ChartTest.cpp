// The chart view: what resolving and layout make of it, what it draws, and gestures.

#include "platform/widgets/Chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/render/TextPainter.h"
#include "platform/render/WidgetPainter.h"
#include "platform/render/WidgetRenderer.h"
#include "platform/widgets/Gesture.h"
#include "platform/widgets/Layouts.h"
#include "platform/widgets/Shapes.h"
#include "platform/widgets/Text.h"
#include "tests/platform/widgets/WidgetTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestValues.h"

namespace corvane::widgets {
namespace {

using foundation::CalendarUnit;

using corvane::testing::k20220901T1500Z;
using corvane::testing::kHour;
// The marks' colour, and the colour the pixel checks below look for.
const ui::Color kPurple = ui::Color::rgba8(0xaf, 0x52, 0xde);
const ui::Color kBlue = ui::Color::rgba8(0x3a, 0x46, 0x90);

struct Sample {
  std::string id;
  double date;
  double temp;
};

// 24 hourly samples from k20220901T1500Z with ids "0" to "23" and temperatures from 24 to 28,
// inside the 19..33 scale that most tests use.
std::vector<Sample> hours() {
  const double temps[] = {26, 25, 25, 24, 24, 24, 24, 25, 26, 27, 28, 28,
                          28, 28, 27, 27, 26, 26, 25, 25, 25, 24, 24, 24};
  std::vector<Sample> points;
  for (int i = 0; i < 24; ++i) {
    points.push_back({std::to_string(i), k20220901T1500Z + i * kHour, temps[i]});
  }
  return points;
}

// Each sample gives a line mark and an area mark from lower up to its temperature, both on the
// same spline. The y scale is fixed to lower..upper, so the y domain does not come from the data.
Chart hourChart(const std::vector<Sample>& points, double lower, double upper) {
  return Chart::forEach(
             points, [](const Sample& s) { return s.id; },
             [&](const Sample& s) -> std::vector<ChartMark> {
               const auto x = PlottableValue::date("Date", s.date);
               const auto spline = InterpolationMethod::catmullRom(0.5);
               return {LineMark(x, PlottableValue::value("Temp", s.temp))
                           .foregroundStyle(kPurple)
                           .interpolationMethod(spline),
                       AreaMark(x, PlottableValue::value("Temp", lower),
                                PlottableValue::value("Temp", s.temp))
                           .foregroundStyle(kPurple)
                           .interpolationMethod(spline)
                           .opacity(0.3)};
             })
      .chartYScale(lower, upper)
      .chartLegend(Visibility::hidden);
}

// Hourly marks every six hours, labelled with the local hour in the pixel font.
AxisMarks sixHourAxis() {
  // Which hours show is decided in UTC, while the label text uses Shanghai time, so 18:00Z is
  // labelled 2.
  return {AxisMarkValues::stride(CalendarUnit::hour), [](const AxisValue& value) {
            const foundation::Calendar utc("en_US", "UTC");
            if (utc.component(CalendarUnit::hour, *value.asDate()) % 6 != 0) {
              return AxisMarkContent::none();
            }
            const foundation::Calendar local("en_US", "Asia/Shanghai");
            return AxisMarkContent::standard(
                Text(std::to_string(local.component(CalendarUnit::hour, *value.asDate())))
                    .font(Font::custom("Minecraft", 10)));
          }};
}

AxisMarks degreeAxis() {
  // Values are chosen automatically from the y domain, and each is labelled with the value
  // truncated to an integer plus a degree sign.
  return {AxisMarkValues::automatic(), [](const AxisValue& value) {
            return AxisMarkContent::standard(
                Text(std::to_string(static_cast<int>(*value.asNumber())) + "°")
                    .font(Font::custom("Minecraft", 10)));
          }};
}

class ChartTest : public ::testing::Test {
 protected:
  corvane::testing::TestEnvironment env;
};

TEST_F(ChartTest, axesTakeTheirValuesAndContentFromTheChart) {
  const Chart chart = hourChart(hours(), 33, 19).chartXAxis(sixHourAxis()).chartYAxis(degreeAxis());
  // A reversed range is turned round; the legend setting is kept.
  EXPECT_EQ(chart.plan().yDomain, (ChartDomain{19, 33}));
  EXPECT_EQ(chart.plan().legend, Visibility::hidden);

  const Inspector inspector = testsupport::layOut(chart, {320, 160});
  const InspectedNode node = *inspector.find(NodeKind::chart);
  const ResolvedChart& resolved = *node.chart();
  // Only the hours whose content draws something are marks: 18, 00, 06 and 12 UTC (the data
  // runs from 15:00Z to 14:00Z), labelled with Shanghai's hours.
  ASSERT_EQ(resolved.xMarks.size(), 4u);
  std::vector<std::string> xLabels;
  for (const auto& mark : resolved.xMarks) xLabels.push_back(node.axisLabel(mark)->text());
  EXPECT_EQ(xLabels, (std::vector<std::string>{"2", "8", "14", "20"}));
  std::vector<std::string> yLabels;
  for (const auto& mark : resolved.yMarks) yLabels.push_back(node.axisLabel(mark)->text());
  // The automatic values inside 19..33 fall on a step of 5.
  EXPECT_EQ(yLabels, (std::vector<std::string>{"20°", "25°", "30°"}));
  EXPECT_EQ(node.axisLabel(resolved.yMarks[0])->font(), Font::custom("Minecraft", 10));

  // The plot fills what the axes leave: y labels on the trailing side, x labels below, all
  // inside the chart.
  const ui::Rect frame = node.frame();
  const ui::Rect plot = resolved.plotFrame;
  EXPECT_TRUE(testsupport::within(plot, frame));
  EXPECT_GT(plot.width(), frame.width() * 0.8);
  for (const auto& mark : resolved.yMarks) {
    const ui::Rect label = node.axisLabel(mark)->frame();
    EXPECT_GT(label.minX(), plot.maxX());
    EXPECT_TRUE(testsupport::within(label, frame));
    // Each y label is centred on its mark to within a point.
    EXPECT_NEAR(label.midY(), mark.position, 1);
  }
  for (const auto& mark : resolved.xMarks) {
    const ui::Rect label = node.axisLabel(mark)->frame();
    EXPECT_GT(label.minY(), plot.maxY());
    EXPECT_TRUE(testsupport::within(label, frame));
    EXPECT_NEAR(label.midX(), mark.position, 1);
  }
  // Positions follow the domains: 20° lies 1/14 of the plot above its bottom.
  EXPECT_NEAR(resolved.yMarks[0].position, plot.maxY() - plot.height() / 14, 1e-9);
  // The first x mark, 18:00Z, is 3 hours into a 23-hour domain, so it sits 3/23 of the width from
  // the plot's left.
  EXPECT_NEAR(resolved.xMarks[0].position, plot.minX() + plot.width() * 3 / 23, 1e-9);
}

TEST_F(ChartTest, labelsThatWouldOverlapAreLeftOut) {
  // A label at every hour cannot fit 24 times into 160 points.
  const Chart chart =
      hourChart(hours(), 19, 33)
          .chartXAxis({AxisMarkValues::stride(CalendarUnit::hour), [](const AxisValue& value) {
                         // Every hour gets content, so all 24 marks carry labels and only layout
                         // can drop them.
                         return AxisMarkContent::standard(
                             Text("hour " + std::to_string(value.index)));
                       }});
  const Inspector inspector = testsupport::layOut(chart, {160, 120});
  const InspectedNode node = *inspector.find(NodeKind::chart);
  const auto& marks = node.chart()->xMarks;
  ASSERT_EQ(marks.size(), 24u);
  EXPECT_TRUE(marks.front().labelShown);
  std::optional<ui::Rect> previous;
  int shown = 0;
  for (const auto& mark : marks) {
    const InspectedNode label = *node.axisLabel(mark);
    // A dropped label is not laid out at all, rather than laid out and hidden.
    EXPECT_EQ(label.isLaidOut(), mark.labelShown);
    if (!mark.labelShown) continue;
    ++shown;
    if (previous) {
      // Each shown label is checked only against the previous shown one, in mark order.
      EXPECT_FALSE(label.frame().intersects(*previous));
    }
    previous = label.frame();
  }
  EXPECT_GT(shown, 1);
  EXPECT_LT(shown, 24);
}

TEST_F(ChartTest, aChartTakesWhatItsStackLeavesAndItsLayersCoverIt) {
  std::optional<ChartProxy> seen;
  const Chart chart = hourChart(hours(), 19, 33)
                          .chartBackground([&](const ChartProxy& proxy) {
                            seen = proxy;
                            return View(ui::Color::red());
                          })
                          .chartOverlay([](const ChartProxy&) {
                            return View(ui::Color::clear()).onTapGesture([](ui::Point) {});
                          });
  // Padding 10 in a 300 by 200 space leaves 280 wide with its bottom at 190; the chart takes all
  // the height the title leaves.
  const View view = VStack(HorizontalAlignment::leading, {Text("Title"), chart}).padding(10);
  const Inspector inspector = testsupport::layOut(view, {300, 200});
  const InspectedNode node = *inspector.find(NodeKind::chart);
  EXPECT_NEAR(node.frame().maxY(), 190, 1e-9);
  EXPECT_NEAR(node.frame().width(), 280, 1e-9);
  // Both layers are laid over the whole chart; the proxy sees the plot in chart coordinates.
  EXPECT_EQ(node.child(*node.chart()->backgroundChild).frame(), node.frame());
  EXPECT_EQ(node.child(*node.chart()->overlayChild).frame(), node.frame());
  ASSERT_TRUE(seen.has_value());
  // The proxy's plot frame is the resolved plot moved into the chart's own coordinates.
  EXPECT_EQ(seen->plotFrame(),
            node.chart()->plotFrame.offsetBy(-node.frame().x(), -node.frame().y()));
  // Position 0 is the plot's left edge, so it maps to the first sample's date: the x domain is the
  // data's range, with no padding.
  EXPECT_EQ(seen->value(0), k20220901T1500Z);
  EXPECT_EQ(seen->chartSize(), node.frame().size);
  EXPECT_EQ(node.chartProxy().plotFrame(), seen->plotFrame());
}

TEST_F(ChartTest, aChartWithoutDataShowsItsAxesOverItsRange) {
  const Chart chart = hourChart({}, -2, 102).chartYAxis(degreeAxis());
  const Inspector inspector = testsupport::layOut(chart, {200, 100});
  const InspectedNode node = *inspector.find(NodeKind::chart);
  EXPECT_FALSE(node.chart()->xDomain.has_value());
  EXPECT_TRUE(node.chart()->xMarks.empty());
  EXPECT_EQ(node.chart()->yDomain, (ChartDomain{-2, 102}));
  EXPECT_FALSE(node.chart()->yMarks.empty());
  // Without an x domain the proxy maps nothing.
  EXPECT_FALSE(node.chartProxy().value(10).has_value());
  // It still draws (its grid), and nothing breaks.
  render::WidgetRenderer renderer(2);
  // inkBounds finds drawn pixels at scale 2; the grid alone is enough to produce some.
  EXPECT_TRUE(testsupport::inkBounds(renderer.renderView(chart, {}, {200, 100}), 2).has_value());
}

// The channel distance between a pixel and a colour.
double distance(ui::Color a, ui::Color b) {
  // Largest difference over the red, green and blue channels; alpha is ignored.
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

TEST_F(ChartTest, drawsThePurpleLineInsideThePlotTheAreaBelowItAndPixelLabels) {
  constexpr double kScale = 2;
  const View view = hourChart(hours(), 19, 33)
                        .chartXAxis(sixHourAxis())
                        .chartYAxis(degreeAxis())
                        .background(kBlue)
                        .foregroundColor(ui::Color::white());
  const ui::Size size{320, 160};
  render::WidgetRenderer renderer(kScale);
  const render::Surface surface = renderer.renderView(view, {}, size);
  const Inspector inspector = testsupport::layOut(view, size);
  const InspectedNode node = *inspector.find(NodeKind::chart);
  const ui::Rect plot = node.chart()->plotFrame;

  // Every pixel of the line's purple lies inside the plot, and there are many of them.
  int linePixels = 0;
  for (int y = 0; y < surface.height(); ++y) {
    for (int x = 0; x < surface.width(); ++x) {
      // Pixels within 0.02 of the purple on every channel count as the line's.
      if (distance(surface.pixel(x, y), kPurple) > 0.02) continue;
      ++linePixels;
      // Pixel coordinates are divided by the scale to get points before they are checked against
      // the plot.
      EXPECT_TRUE(plot.contains({x / kScale, y / kScale})) << x << "," << y;
    }
  }
  EXPECT_GT(linePixels, 300);

  // Below the line: purple at 30 % over the background; above it, the background (or a grid
  // line); a column left of every grid line.
  auto blend = [](ui::Color under, ui::Color over, double alpha) {
    return ui::Color::rgba(under.r + (over.r - under.r) * alpha,
                           under.g + (over.g - under.g) * alpha,
                           under.b + (over.b - under.b) * alpha);
  };
  const double x = node.chart()->xMarks[0].position - 4;
  // At that column the temperature is above 19, so 4 points above the plot's bottom is under the
  // line. No temperature reaches 33, so 4 points below the top is above it.
  EXPECT_LT(distance(surface.pixel(static_cast<int>(x * kScale),
                                   static_cast<int>((plot.maxY() - 4) * kScale)),
                     blend(kBlue, kPurple, 0.3)),
            0.02);
  EXPECT_LT(distance(surface.pixel(static_cast<int>(x * kScale),
                                   static_cast<int>((plot.minY() + 4) * kScale)),
                     kBlue),
            0.02);

  // Axis labels are drawn in the pixel font (its 10-pixel face at their size), inside
  // their frames.
  const InspectedNode label = *node.axisLabel(node.chart()->yMarks[0]);
  // The face the text painter picks for the label's text and font must be the pixel font's
  // 10-point face.
  EXPECT_EQ(render::TextPainter::shared().faceFor(label.text(), render::uiFont(label.font())),
            "Corvane Biwidth 10");
  const auto ink = testsupport::inkBounds(surface, kScale, label.frame());
  ASSERT_TRUE(ink.has_value());
  // More than 5 points of ink inside the label's frame shows the label was drawn there.
  EXPECT_GT(ink->width(), 5);
}

// A label's box in the background keeps grid lines and marks off what it shows; a background
// that is only a colour is crossed by the plot as before.
TEST_F(ChartTest, gridAndMarksLeaveTheBackgroundsBoxesBare) {
  constexpr double kScale = 2;
  const ui::Color box = ui::Color::rgba8(0x0e, 0x12, 0x30);
  // The padding and the top-leading flexible frame below place the 150 by 120 box at (100, 10)
  // inside the background.
  const ui::Rect boxFrame = ui::Rect::make(100, 10, 150, 120);
  auto chart = [&](bool withBox) {
    return View(hourChart(hours(), 19, 33)
                    .chartXAxis(sixHourAxis())
                    .chartYAxis(degreeAxis())
                    .chartBackground([withBox, boxFrame, box](const ChartProxy&) {
                      if (!withBox) return View(kBlue);
                      return View(Text("Sep 1, 2022")
                                      .font(Font::custom("Minecraft", 10))
                                      .frame(boxFrame.width(), boxFrame.height())
                                      .background(RoundedRectangle(8, box))
                                      .padding(ui::EdgeInsets{boxFrame.y(), boxFrame.x(), 0, 0})
                                      .frame(FlexibleFrame{.maxWidth = infinity,
                                                           .maxHeight = infinity,
                                                           .alignment = Alignment::topLeading}));
                    })
                    .foregroundColor(ui::Color::white()));
  };
  const ui::Size size{320, 160};
  render::WidgetRenderer renderer(kScale);
  const render::Surface boxed = renderer.renderView(chart(true), {}, size);
  // Insetting by 8, the corner radius, keeps the rounded corners out of the scan.
  const ui::Rect inside = boxFrame.inset({8, 8, 8, 8});
  int crossed = 0, bare = 0;
  for (int y = static_cast<int>(inside.minY() * kScale); y < inside.maxY() * kScale; ++y) {
    for (int x = static_cast<int>(inside.minX() * kScale); x < inside.maxX() * kScale; ++x) {
      const ui::Color c = boxed.pixel(x, y);
      // Bare pixels show the box colour untouched. Pixels that match neither test, such as the
      // date's text, are ignored.
      if (distance(c, box) < 0.02)
        ++bare;
      else if (c.b > c.r && c.r > 0.1 && c.g < 0.6)
        ++crossed;  // grid white or mark purple
    }
  }
  EXPECT_GT(bare, 1000);
  // Not one grid or mark pixel may fall inside the box.
  EXPECT_EQ(crossed, 0);

  // Behind a plain colour the grid and the marks are drawn.
  const render::Surface plain = renderer.renderView(chart(false), {}, size);
  int marks = 0;
  for (int y = static_cast<int>(inside.minY() * kScale); y < inside.maxY() * kScale; ++y) {
    for (int x = static_cast<int>(inside.minX() * kScale); x < inside.maxX() * kScale; ++x) {
      // Behind plain blue, more than 100 pixels in the same region must differ from the blue.
      if (distance(plain.pixel(x, y), kBlue) > 0.05) ++marks;
    }
  }
  EXPECT_GT(marks, 100);
}

TEST(GestureSession, aTapIsTriedFirstAndADragTakesOverOnceTheTouchHasMovedFarEnough) {
  struct Event {
    std::string kind;
    ui::Point at;
  };
  struct Case {
    const char* name;
    std::vector<ui::Point> moves;
    ui::Point end;
    std::vector<std::string> expected;
  };
  // The gesture view sits at (20, 10); the touch goes down at (50, 50): (30, 40) for it.
  const Case cases[] = {
      {"still", {}, {50, 50}, {"tap 30,40"}},
      {"a little", {{55, 52}}, {56, 50}, {"tap 36,40"}},
      {"far", {{55, 50}, {61, 50}, {70, 50}}, {70, 50}, {"drag 41,40", "drag 50,40", "end 50,40"}},
      {"far, up elsewhere", {{61, 50}}, {72, 50}, {"drag 41,40", "drag 52,40", "end 52,40"}},
      {"far at once", {}, {80, 50}, {"drag 60,40", "end 60,40"}},
  };
  // A drag needs the touch to move 10 from where it went down. Case "far": 55 is only 5 away; 61
  // is 11 away, so the drag starts there at local 41; 70 gives 50; ending where the last move was
  // adds only the end.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> events;
    auto note = [&](const char* kind) {
      return [&events, kind](ui::Point p) {
        events.push_back(std::string(kind) + " " + std::to_string(static_cast<int>(p.x)) + "," +
                         std::to_string(static_cast<int>(p.y)));
      };
    };
    // Case "a little": the touch never gets 10 away, so the tap fires at the release, (56, 50),
    // which is (36, 40) locally. Case "far at once": releasing 30 away with no moves gives one
    // drag, then the end.
    const View view = View(ui::Color::clear())
                          .frame(100, 80)
                          .onTapGesture(note("tap"))
                          .onDragGesture(10, note("drag"), note("end"))
                          .padding(ui::EdgeInsets{10, 20, 0, 0});
    const Inspector inspector = testsupport::layOut(view, {120, 90});
    GestureSession session;
    // begin returns true because the point lies on a view with gestures.
    ASSERT_TRUE(session.begin(inspector.tree().root(), {50, 50}));
    for (ui::Point p : c.moves) session.move(p);
    session.end(c.end);
    EXPECT_EQ(events, c.expected);
    // After end the session no longer tracks, so it can begin again.
    EXPECT_FALSE(session.isTracking());
  }
}

TEST(GestureSession, theTopmostGestureViewTakesTheTouchAndOutsideNothingDoes) {
  std::vector<std::string> taps;
  const View view =
      ZStack(Alignment::topLeading,
             {View(ui::Color::red()).onTapGesture([&](ui::Point) { taps.push_back("back"); }),
              View(ui::Color::blue()).frame(40, 40).onTapGesture([&](ui::Point) {
                taps.push_back("front");
              })})
          .frame(100, 100);
  const Inspector inspector = testsupport::layOut(view, {100, 100});
  GestureSession session;
  // (10, 10) lies on both layers, and the front one, listed last, takes it; (70, 70) lies only on
  // the back one.
  ASSERT_TRUE(session.begin(inspector.tree().root(), {10, 10}));
  session.end({10, 10});
  ASSERT_TRUE(session.begin(inspector.tree().root(), {70, 70}));
  session.end({70, 70});
  // Moving too far without a drag fails the tap.
  ASSERT_TRUE(session.begin(inspector.tree().root(), {70, 70}));
  session.move({90, 70});
  session.end({90, 70});
  // The failed third touch adds nothing, so only two taps are recorded.
  EXPECT_EQ(taps, (std::vector<std::string>{"front", "back"}));
  // Outside the 100 by 100 root, or on a tree with no gesture views, begin returns false.
  EXPECT_FALSE(session.begin(inspector.tree().root(), {150, 10}));
  EXPECT_FALSE(
      session.begin(testsupport::layOut(Text("no gestures"), {100, 20}).tree().root(), {5, 5}));
}

TEST(GestureSession, aHandlerMayRebuildTheTreeUnderTheTouch) {
  corvane::testing::TestEnvironment env;
  int changes = 0;
  std::optional<Inspector> inspector;
  std::function<void()> rebuild;
  auto make = [&] {
    // The threshold is 5 and every position below is at least 10 from the start, so each one calls
    // the handler, which lays out a new tree.
    return View(ui::Color::clear()).onDragGesture(5, [&](ui::Point) {
      ++changes;
      rebuild();
    });
  };
  // emplace replaces the previous Inspector while the session is still tracking a touch that began
  // on its tree.
  rebuild = [&] { inspector.emplace(testsupport::layOut(make(), {100, 100})); };
  rebuild();
  GestureSession session;
  ASSERT_TRUE(session.begin(inspector->tree().root(), {10, 10}));
  for (double x = 20; x < 60; x += 10) session.move({x, 10});
  session.end({60, 10});
  // The four moves, 20 to 50, plus the end at 60, which moved again, make five calls.
  EXPECT_EQ(changes, 5);
}

}  // namespace
}  // namespace corvane::widgets
