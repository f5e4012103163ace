// The chart screen's chart view: its points, sections, scale, axes, selection and annotation.

#include "Corvane/screens/SalesOverviewChart.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Corvane/screens/Localization.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/render/TextPainter.h"
#include "platform/render/WidgetPainter.h"
#include "platform/render/WidgetRenderer.h"
#include "platform/widgets/Gesture.h"
#include "platform/widgets/SystemColor.h"
#include "tests/platform/widgets/WidgetTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestValues.h"

namespace corvane::app {
namespace {

using widgets::InspectedNode;
using widgets::Inspector;
using widgets::NodeKind;

using corvane::testing::k20220901T1500Z;
using corvane::testing::kHour;
const ui::Size kViewSize{358, 640};

json::Value forecastSample() {
  std::ifstream in(CORVANE_FORECAST_SAMPLE);
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(text.str());
}

// Hourly temperatures 18 to 26 and days from 15 to 28.
json::Value smallDocument() {
  return json::parse(R"({
    "fcsthourly24short": {"forecasts": [
      {"fcst_valid_local": "2022-09-01T23:00:00+0800", "metric": {"temp": 18}},
      {"fcst_valid_local": "2022-09-02T00:00:00+0800", "metric": {"temp": 26}},
      {"fcst_valid_local": "2022-09-02T01:00:00+0800", "metric": {"temp": 22}}]},
    "fcstdaily10short": {"forecasts": [
      {"fcst_valid_local": "2022-09-01T07:00:00+0800", "metric": {"min_temp": 15, "max_temp": 28}},
      {"fcst_valid_local": "2022-09-02T07:00:00+0800", "metric": {"min_temp": 16, "max_temp": 25}}]}
  })");
}

class SalesOverviewChartTest : public ::testing::Test {
 protected:
  SalesOverviewChartTest() {
    // The version is current: making the settings reads them and writes nothing.
    defaults->set("appVersion",
                  foundation::Bundle::main().infoString("CFBundleShortVersionString").value_or(""));
  }
  ~SalesOverviewChartTest() override { foundation::UserDefaults::resetSharedInstancesForTesting(); }

  // Lays the view out again whenever a selection changes, as the host does.
  std::shared_ptr<SalesOverviewChart> make(json::Value document, std::string city = "Tokyo") {
    auto chart = SalesOverviewChart::make(std::move(document), std::move(city));
    chart->setOnChange([this, weak = std::weak_ptr(chart)] {
      if (auto c = weak.lock()) layOut(*c);
    });
    layOut(*chart);
    return chart;
  }
  void layOut(SalesOverviewChart& chart) {
    inspector.emplace(widgets::testsupport::layOut(chart.body(), kViewSize, environment));
  }
  std::vector<InspectedNode> charts() const { return inspector->findAll(NodeKind::chart); }
  // The point on screen of `date` on chart `index`, half-way down its plot.
  ui::Point at(std::size_t index, double date) const {
    const InspectedNode chart = charts()[index];
    const ui::Rect plot = chart.chart()->plotFrame;
    return {plot.minX() + *chart.chartProxy().position(date), plot.midY()};
  }
  void tap(ui::Point p) {
    widgets::GestureSession session;
    ASSERT_TRUE(session.begin(inspector->tree().root(), p));
    session.end(p);
  }

  corvane::testing::TestEnvironment env;
  std::shared_ptr<foundation::UserDefaults> defaults = foundation::UserDefaults::standard();
  widgets::Environment environment;
  std::optional<Inspector> inspector;
};

TEST_F(SalesOverviewChartTest, theTemperatureSettingPicksTheUnitSystem) {
  struct Case {
    std::optional<std::string> setting;
    const char* unit;
    double firstTemp;
  };
  const Case cases[] = {
      {"temperature_f", "imperial", 76},
      {"temperature_c", "metric", 24},
      {"something else", "metric", 24},
      {std::nullopt, "metric", 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    if (c.setting) {
      defaults->set("temperature", *c.setting);
    } else {
      defaults->remove("temperature");
    }
    const auto chart = SalesOverviewChart::make(forecastSample(), "Tokyo");
    EXPECT_EQ(chart->temperature_uint(), c.unit);
    EXPECT_EQ(chart->unit(), "°");
    EXPECT_EQ(chart->hourlyForecasts().front().temp, c.firstTemp);
    EXPECT_EQ(chart->dailyForecasts().size(), 11u);
  }
}

TEST_F(SalesOverviewChartTest, twoSectionsOnOneScaleWithTheirTitlesAndAxes) {
  defaults->set("temperature", std::string("temperature_c"));
  make(smallDocument());
  const auto both = charts();
  ASSERT_EQ(both.size(), 2u);
  // Hours from 18 to 26 and days from 15 to 28: both charts run from 10 to 33.
  for (const InspectedNode& chart : both) {
    EXPECT_EQ(chart.chart()->yDomain, (widgets::ChartDomain{10, 33}));
    EXPECT_EQ(chart.chartSpec()->points.empty(), false);
  }
  // Titles, captions, fonts and colours.
  const std::string caption = Localization::forecastsTemperature() + " Tokyo";
  const auto texts = inspector->texts();
  const auto hoursTitle = inspector->findText(Localization::forecastsHours());
  ASSERT_TRUE(hoursTitle.has_value());
  EXPECT_EQ(hoursTitle->font(), widgets::Font::custom("Minecraft", 12));
  EXPECT_EQ(hoursTitle->foregroundColor(), ui::Color::white().withAlpha(0.6));
  EXPECT_TRUE(inspector->findText(Localization::forecastsDays()).has_value());
  const auto captions = inspector->root().findAll(
      [&](const InspectedNode& n) { return n.kind() == NodeKind::text && n.text() == caption; });
  ASSERT_EQ(captions.size(), 2u);
  EXPECT_EQ(captions[0].font(), widgets::Font::custom("Minecraft", 20));
  EXPECT_EQ(captions[0].foregroundColor(), ui::Color::white());
  // The hourly chart is above the daily one, each inside the view.
  EXPECT_LT(both[0].frame().maxY(), both[1].frame().minY());
  EXPECT_TRUE(widgets::testsupport::within(
      both[1].frame(), ui::Rect::make(0, 0, kViewSize.width, kViewSize.height)));

  // Marks: purple lines through temp; the hourly area from the scale's bottom, the daily one
  // from the day's minimum, both at 30 %.
  const auto& hourMarks = both[0].chartSpec()->points[1].marks;
  ASSERT_EQ(hourMarks.size(), 2u);
  EXPECT_EQ(hourMarks[0].kind(), widgets::MarkKind::line);
  EXPECT_EQ(hourMarks[0].y().number, 26);
  EXPECT_EQ(hourMarks[0].color(), widgets::systemPurple());
  EXPECT_EQ(hourMarks[0].interpolation(), widgets::InterpolationMethod::catmullRom(0.5));
  EXPECT_EQ(hourMarks[1].yStart().number, 10);
  EXPECT_EQ(hourMarks[1].opacity(), 0.3);
  const auto& dayMarks = both[1].chartSpec()->points[0].marks;
  EXPECT_EQ(dayMarks[0].y().number, 21.5);
  EXPECT_EQ(dayMarks[1].yStart().number, 15);
  EXPECT_EQ(dayMarks[1].yEnd().number, 28);

  // Axes: degrees on the y axis; the hourly x axis only at 00, 06, 12 and 18 UTC (the data
  // holds 16:00Z as its one whole six-hour mark... here none but 16:00, 17:00, 15:00Z).
  std::vector<std::string> yLabels;
  for (const auto& mark : both[0].chart()->yMarks)
    yLabels.push_back(both[0].axisLabel(mark)->text());
  EXPECT_EQ(yLabels, (std::vector<std::string>{"10°", "15°", "20°", "25°", "30°"}));
  EXPECT_EQ(both[0].axisLabel(both[0].chart()->yMarks[0])->font(),
            widgets::Font::custom("Minecraft", 10));
  EXPECT_TRUE(both[0].chart()->xMarks.empty());
  // The daily axis marks every local midnight with its day.
  ASSERT_EQ(both[1].chart()->xMarks.size(), 1u);
  EXPECT_EQ(both[1].axisLabel(both[1].chart()->xMarks[0])->text(), "02");
}

TEST_F(SalesOverviewChartTest, noDocumentPartsGiveEmptyChartsOnTheWholeScale) {
  make(json::parse(R"({"conditionsshort": {}})"));
  for (const InspectedNode& chart : charts()) {
    EXPECT_EQ(chart.chart()->yDomain, (widgets::ChartDomain{-5, 105}));
    EXPECT_TRUE(chart.chartSpec()->points.empty());
  }
  // A tap finds nothing and selects nothing.
  auto chart = SalesOverviewChart::make(json::Value(), "");
  EXPECT_FALSE(chart->findElement({100, 100}, charts()[0].chartProxy(), false).has_value());
}

TEST_F(SalesOverviewChartTest, tapsAndDragsSelectTheNearestPointOfTheirOwnChart) {
  defaults->set("temperature", std::string("temperature_c"));
  const auto chart = make(forecastSample());
  const double hour3 = k20220901T1500Z + 3 * kHour;
  // A tap near a point selects it; the daily chart keeps its own (empty) selection.
  tap({at(0, hour3 + 1200).x, at(0, hour3).y});
  ASSERT_TRUE(chart->selectedElementHours().has_value());
  EXPECT_EQ(chart->selectedElementHours()->date, hour3);
  EXPECT_FALSE(chart->selectedElementDays().has_value());
  // A second tap near the same point clears it; a tap near another point moves there.
  tap(at(0, hour3 - 1000));
  EXPECT_FALSE(chart->selectedElementHours().has_value());
  tap(at(0, hour3));
  tap(at(0, hour3 + 2 * kHour));
  EXPECT_EQ(chart->selectedElementHours()->date, hour3 + 2 * kHour);
  // Half-way between two points the earlier one wins.
  tap(at(0, hour3 + 0.5 * kHour));
  tap(at(0, hour3 + 0.5 * kHour));
  EXPECT_EQ(chart->selectedElementHours()->date, hour3);

  // A drag follows the touch from point to point, on the daily chart only.
  const auto days = chart->dailyForecasts();
  widgets::GestureSession session;
  ASSERT_TRUE(session.begin(inspector->tree().root(), at(1, days[2].date)));
  std::vector<double> seen;
  for (std::size_t i = 3; i < 7; ++i) {
    session.move(at(1, days[i].date));
    seen.push_back(chart->selectedElementDays()->date);
  }
  session.end(at(1, days[6].date));
  EXPECT_EQ(seen, (std::vector<double>{days[3].date, days[4].date, days[5].date, days[6].date}));
  EXPECT_EQ(chart->selectedElementHours()->date, hour3);
}

// The annotation's rule and box in the hourly chart, after selecting `date`.
struct Annotation {
  ui::Rect chart;
  ui::Rect rule;
  ui::Rect box;
};
Annotation annotationOf(const Inspector& inspector) {
  const InspectedNode chart = inspector.findAll(NodeKind::chart)[0];
  const InspectedNode layer = chart.child(*chart.chart()->backgroundChild);
  const auto colours = layer.findAll(NodeKind::color);
  // The box is the frame around the texts' stack.
  const auto box = layer.find(NodeKind::vStack)->parent();
  return {chart.frame(), colours.at(0).frame(), box->frame()};
}

TEST_F(SalesOverviewChartTest, theAnnotationMarksTheSelectedHourAndKeepsItsBoxInTheChart) {
  defaults->set("temperature", std::string("temperature_c"));
  const auto chart = make(forecastSample());
  const auto hours = chart->hourlyForecasts();
  struct Case {
    const char* name;
    std::size_t point;
    widgets::LayoutDirection direction;
  };
  const Case cases[] = {
      {"middle", 12, widgets::LayoutDirection::leftToRight},
      {"first", 0, widgets::LayoutDirection::leftToRight},
      {"last", 23, widgets::LayoutDirection::leftToRight},
      {"first, right to left", 0, widgets::LayoutDirection::rightToLeft},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    environment.layoutDirection = c.direction;
    layOut(*chart);
    // Select on a fresh layout, then read the annotation's frames.
    if (chart->selectedElementHours()) tap(at(0, chart->selectedElementHours()->date));
    tap(at(0, hours[c.point].date));
    const Annotation a = annotationOf(*inspector);
    const InspectedNode node = charts()[0];
    const ui::Rect plot = node.chart()->plotFrame;
    // The hour that holds the point starts at the point (the points are on whole hours).
    double lineX = plot.minX() + *node.chartProxy().position(hours[c.point].date + 1800);
    if (c.direction == widgets::LayoutDirection::rightToLeft) {
      lineX = a.chart.minX() + a.chart.maxX() - lineX;
    }
    EXPECT_NEAR(a.rule.midX(), lineX, 1e-6);
    EXPECT_EQ(a.rule.width(), 2);
    EXPECT_EQ(a.rule.minY(), a.chart.minY());
    EXPECT_EQ(a.rule.maxY(), plot.maxY());
    // The box: 150 wide, centred on the rule where it fits, inside the chart always.
    EXPECT_EQ(a.box.width(), 150);
    EXPECT_TRUE(widgets::testsupport::within(a.box, a.chart, 1e-9));
    if (lineX - 75 > a.chart.minX() && lineX + 75 < a.chart.maxX()) {
      EXPECT_NEAR(a.box.midX(), lineX, 1e-6);
    }
  }
  // Both texts of the box are purple, in the pixel font.
  const auto box = charts()[0].child(*charts()[0].chart()->backgroundChild).findAll(NodeKind::text);
  ASSERT_EQ(box.size(), 2u);
  EXPECT_EQ(box[1].text(), "24 °");
  EXPECT_EQ(box[1].font(), widgets::Font::custom("Minecraft", 20));
  EXPECT_EQ(box[1].foregroundColor(), widgets::systemPurple());
}

TEST_F(SalesOverviewChartTest, titlesInChineseTakeTheChineseFont) {
  const auto chart = make(forecastSample(), "上海");
  const widgets::View section =
      chart->hourlyChart("逐小时预报", "温度 上海", chart->hourlyForecasts(), 0, 40);
  const Inspector view = widgets::testsupport::layOut(section, {358, 300});
  const InspectedNode title = *view.findText("逐小时预报");
  EXPECT_EQ(title.font(), widgets::Font::custom("Zpix", 12));
  EXPECT_EQ(view.findText("温度 上海")->font(), widgets::Font::custom("Zpix", 20));
  EXPECT_EQ(render::TextPainter::shared().faceFor(title.text(), render::uiFont(title.font())),
            "Corvane Song 12");
}

TEST_F(SalesOverviewChartTest, picture) {
  defaults->set("temperature", std::string("temperature_c"));
  const auto chart = make(forecastSample(), "Tokyo");
  tap(at(0, k20220901T1500Z + 9 * kHour));
  tap(at(1, chart->dailyForecasts()[4].date));
  render::WidgetRenderer renderer(2);
  const render::Surface surface = renderer.renderView(
      chart->body().background(ui::Color::rgba8(0x0e, 0x12, 0x30)), environment, kViewSize);
  const std::filesystem::path dir = CORVANE_TEST_OUTPUT_DIR;
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(surface.writePng(dir / "chart-view.png").ok());
}

}  // namespace
}  // namespace corvane::app
