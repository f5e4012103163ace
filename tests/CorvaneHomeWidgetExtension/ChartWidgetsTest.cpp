// The chart widgets: the home-screen pair in each family, the lock-screen pair, their shared
// range and unit, the padding and backgrounds by system version, what a person sees drawn,
// and pictures to look at (build/test-output/widget-extension).

#include "CorvaneHomeWidgetExtension/charts/ChartWidgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CorvaneHomeWidgetExtension/timeline/Localization.h"
#include "CorvaneHomeWidgetExtension/timeline/WeatherSampleData.h"
#include "platform/render/TextPainter.h"
#include "platform/render/WidgetPainter.h"
#include "platform/render/WidgetRenderer.h"
#include "platform/widgets/ChartLayout.h"
#include "platform/widgets/Inspector.h"
#include "platform/widgets/NamedColor.h"
#include "platform/widgets/SystemColor.h"
#include "tests/CorvaneHomeWidgetExtension/ExtensionFixture.h"

namespace corvane::widget {
namespace {

using test::environment;
using widgets::Environment;
using widgets::Font;
using widgets::InspectedNode;
using widgets::Inspector;
using widgets::NodeKind;
using widgets::OSVersion;
using widgets::View;
using widgets::WidgetFamily;

// Builds an entry with a fixed date and the given city, decoding the weather from the JSON
// document; a null document still yields a record, which the range test's null case relies on.
SimpleEntry entryFor(std::string city, json::Value document) {
  SimpleEntry entry;
  entry.date = 1'662'044'400;
  entry.data.city = std::move(city);
  entry.weather =
      std::make_shared<const shared::WeatherRecord>(shared::readWeatherRecord(document));
  return entry;
}

SimpleEntry sampleEntry(std::string city = "Tokyo") {
  return entryFor(std::move(city), WeatherSampleData::sampleWeatherJSON());
}

// The widgets' content as the host draws it, for an entry.
View homeChart(ChartSeries leading, const SimpleEntry& entry) {
  // The leading series picks which chart comes first; both home widgets use this one view builder.
  return makeWatchChartsEntryView(entry, leading);
}
View lockScreenChart(ChartSeries series, const SimpleEntry& entry) {
  return makeLockScreenChartsEntryView(entry, series);
}

std::vector<InspectedNode> chartsOf(const Inspector& view) {
  return view.findAll(NodeKind::chart);
}

bool isDaily(const InspectedNode& chart) {
  // The sample has 24 hours and 11 days.
  return chart.chartSpec()->points.size() == 11;
}

// The size is read from the chart's first child, so the chart must have at least one axis label;
// the check flags a chart without one.
double labelSize(const InspectedNode& chart) {
  EXPECT_GT(chart.chart()->labelCount, 0u);
  return chart.child(0).font().size();
}

// Whether some marked day of the x axis is odd in UTC.
bool marksOddDays(const InspectedNode& chart) {
  // Only marks that draw a grid line count; each value is seconds since the epoch, read as a UTC
  // calendar day, so false means every gridded mark falls on an even day of the month.
  for (const auto& mark : chart.chart()->xMarks) {
    if (!mark.gridLine) continue;
    const std::time_t t = static_cast<std::time_t>(mark.value);
    std::tm utc{};
    gmtime_r(&t, &utc);
    if (utc.tm_mday % 2 == 1) return true;
  }
  return false;
}

std::vector<InspectedNode> titleLines(const Inspector& view) {
  // Text nodes outside any chart are the widget's title lines.
  return view.root().findAll([](const InspectedNode& n) {
    return n.kind() == NodeKind::text && !n.ancestor(NodeKind::chart);
  });
}

class ChartWidgetsTest : public test::ExtensionTest {};

// Both home widgets support the four system families and both lock-screen widgets only the
// rectangular accessory; widgets 1 and 2 of each kind share name and description by number.
TEST_F(ChartWidgetsTest, theFourChartWidgetsCarryTheirKindsFamiliesAndNames) {
  using F = widgets::WidgetFamily;
  const std::vector<F> home = {F::systemSmall, F::systemMedium, F::systemLarge,
                               F::systemExtraLarge};
  const struct {
    widgets::WidgetConfigurationDescription info;
    const char* kind;
    std::vector<F> families;
    std::string name;
    std::string description;
  } cases[] = {
      {CorvaneWatchHomeWidgetSwiftChartsWidget1().body().info(),
       "CorvaneWatchHomeWidgetSwiftChartsWidget1", home, Localization::chartsDisplayName1(),
       Localization::chartsDisplayDescription1()},
      {CorvaneWatchHomeWidgetSwiftChartsWidget2().body().info(),
       "CorvaneWatchHomeWidgetSwiftChartsWidget2", home, Localization::chartsDisplayName2(),
       Localization::chartsDisplayDescription2()},
      {CorvaneLockScreenCharts1HomeWidget().body().info(),
       "CorvaneLockScreenCharts1HomeWidget",
       {F::accessoryRectangular},
       Localization::chartsDisplayName1(),
       Localization::chartsDisplayDescription1()},
      {CorvaneLockScreenCharts2HomeWidget().body().info(),
       "CorvaneLockScreenCharts2HomeWidget",
       {F::accessoryRectangular},
       Localization::chartsDisplayName2(),
       Localization::chartsDisplayDescription2()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(c.info.kind, c.kind);
    EXPECT_EQ(c.info.supportedFamilies, c.families);
    EXPECT_EQ(c.info.displayName, c.name);
    EXPECT_EQ(c.info.description, c.description);
    // A non-empty name that differs from the description shows the localized strings were actually
    // loaded.
    EXPECT_FALSE(c.info.displayName.empty());
    EXPECT_NE(c.info.displayName, c.info.description);
  }
}

TEST_F(ChartWidgetsTest, eachFamilyHasItsTitlesLabelSizeAndCharts) {
  struct Case {
    ChartSeries leading;
    WidgetFamily family;
    std::vector<std::string> titles;
    std::vector<double> titleSizes;
    double s;
    std::vector<bool> chartsDaily;
    bool evenDaysOnly;
  };
  const ChartSeries hourly = ChartSeries::hourly;
  const ChartSeries daily = ChartSeries::daily;
  // s is the axis label size. Small shows one title line and medium and up two lines at different
  // sizes; large and extra-large add a chart of the other series after the leading one. Only the
  // small daily chart marks even days alone.
  const Case cases[] = {
      {hourly, WidgetFamily::systemSmall, {"24 h Tokyo"}, {12}, 5, {false}, false},
      {hourly,
       WidgetFamily::systemMedium,
       {"24-Hour Forecast", "Temperature Tokyo"},
       {10, 16},
       6,
       {false},
       false},
      {hourly,
       WidgetFamily::systemLarge,
       {"Hourly", "Temperature Tokyo"},
       {10, 16},
       8,
       {false, true},
       false},
      {hourly,
       WidgetFamily::systemExtraLarge,
       {"Hourly", "Temperature Tokyo"},
       {12, 20},
       8,
       {false, true},
       false},
      {daily, WidgetFamily::systemSmall, {"10 days Tokyo"}, {12}, 5, {true}, true},
      {daily,
       WidgetFamily::systemMedium,
       {"10-Day Forecast", "Temperature Tokyo"},
       {10, 16},
       6,
       {true},
       false},
      {daily,
       WidgetFamily::systemLarge,
       {"Daily", "Temperature Tokyo"},
       {10, 16},
       8,
       {true, false},
       false},
      {daily,
       WidgetFamily::systemExtraLarge,
       {"Daily", "Temperature Tokyo"},
       {12, 20},
       8,
       {true, false},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.leading == hourly ? "hourly " : "daily ") +
                 std::string(widgets::familyName(c.family)));
    const Inspector view =
        render::WidgetRenderer::inspect(homeChart(c.leading, sampleEntry()), environment(c.family));
    // The custom node's name tells which home widget variant was built for the leading series.
    ASSERT_TRUE(view.root().findCustom(c.leading == hourly ? "HomeWidgetSwiftCharts1"
                                                           : "HomeWidgetSwiftCharts2"));
    const auto lines = titleLines(view);
    ASSERT_EQ(lines.size(), c.titles.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].text(), c.titles[i]);
      // Every title line uses the same pixel family; only its size changes with the widget family.
      EXPECT_EQ(lines[i].font(), Font::custom("Minecraft", c.titleSizes[i]));
    }
    const auto charts = chartsOf(view);
    ASSERT_EQ(charts.size(), c.chartsDaily.size());
    for (std::size_t i = 0; i < charts.size(); ++i) {
      EXPECT_EQ(isDaily(charts[i]), c.chartsDaily[i]);
      EXPECT_EQ(labelSize(charts[i]), c.s);
      // Every chart carries an explicit y domain instead of fitting one to its data.
      EXPECT_TRUE(charts[i].chart()->yDomain);
      if (isDaily(charts[i])) {
        // Checked only for daily charts, whose x marks are calendar days.
        EXPECT_EQ(marksOddDays(charts[i]), !c.evenDaysOnly);
      }
    }
  }
}

// The home view draws no chart or text in accessory families, and the lock-screen view draws none
// outside the rectangular accessory.
TEST_F(ChartWidgetsTest, otherFamiliesDrawNothing) {
  for (WidgetFamily family : {WidgetFamily::accessoryCircular, WidgetFamily::accessoryRectangular,
                              WidgetFamily::accessoryInline}) {
    const Inspector home = render::WidgetRenderer::inspect(
        homeChart(ChartSeries::hourly, sampleEntry()), environment(family));
    EXPECT_FALSE(home.find(NodeKind::chart));
    EXPECT_FALSE(home.find(NodeKind::text));
  }
  for (WidgetFamily family : {WidgetFamily::accessoryCircular, WidgetFamily::accessoryInline,
                              WidgetFamily::systemSmall}) {
    const Inspector lock = render::WidgetRenderer::inspect(
        lockScreenChart(ChartSeries::daily, sampleEntry()), environment(family));
    EXPECT_FALSE(lock.find(NodeKind::chart));
    EXPECT_FALSE(lock.find(NodeKind::text));
  }
}

// One entry is rendered through all four views, and every chart must show the same y domain, so
// hourly and daily charts stay comparable.
TEST_F(ChartWidgetsTest, everyChartOfAnEntrySharesOneRangeInTheStoredUnit) {
  struct Case {
    const char* name;
    std::optional<std::string> storedUnit;
    json::Value document;
    double lower, upper;
  };
  // An absent or empty stored unit falls back to metric, and a null document still gets the range
  // -2..102. The hand-built document spans 5..25 across hours and days and yields 3..27, a margin
  // of two degrees below and above.
  const Case cases[] = {
      // Before anything is stored.
      {"no unit stored: metric", std::nullopt, WeatherSampleData::sampleWeatherJSON(), 17, 33},
      {"metric sample", "metric", WeatherSampleData::sampleWeatherJSON(), 17, 33},
      {"imperial sample", "imperial", WeatherSampleData::sampleWeatherJSON(), 66, 89},
      {"empty unit stored: metric", "", WeatherSampleData::sampleWeatherJSON(), 17, 33},
      {"null document", "metric", json::Value(), -2, 102},
      {"hours 10..20, days 5..25", "metric", json::parse(R"({
         "fcsthourly24short": {"forecasts": [
           {"fcst_valid_local": "2022-09-01T23:00:00+0800", "metric": {"temp": 10}},
           {"fcst_valid_local": "2022-09-02T00:00:00+0800", "metric": {"temp": 20}}]},
         "fcstdaily10short": {"forecasts": [
           {"fcst_valid_local": "2022-09-01T07:00:00+0800", "metric": {"min_temp": 5, "max_temp": 25}}]}
       })"),
       3, 27},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.storedUnit) setAppGroup("temperatureUint", json::Value(*c.storedUnit));
    // The unit is written before the views are built; cases run in order, and the first, storing
    // nothing, runs before any write.
    const SimpleEntry entry = entryFor("Tokyo", c.document);
    const std::vector<View> views = {
        homeChart(ChartSeries::hourly, entry), homeChart(ChartSeries::daily, entry),
        lockScreenChart(ChartSeries::hourly, entry), lockScreenChart(ChartSeries::daily, entry)};
    for (std::size_t i = 0; i < views.size(); ++i) {
      const Inspector view = render::WidgetRenderer::inspect(
          views[i],
          environment(i < 2 ? WidgetFamily::systemLarge : WidgetFamily::accessoryRectangular));
      // Lock-screen titles are the bare city and home titles prefix it, so one of the two texts
      // must be present.
      ASSERT_TRUE(view.findText("Tokyo") || view.findText("Temperature Tokyo"));
      for (const InspectedNode& chart : chartsOf(view)) {
        ASSERT_TRUE(chart.chart()->yDomain);
        EXPECT_EQ(chart.chart()->yDomain->lower, c.lower);
        EXPECT_EQ(chart.chart()->yDomain->upper, c.upper);
        // Labels end in the degree sign alone, in either unit.
        for (const auto& mark : chart.chart()->yMarks) {
          if (mark.label) {
            EXPECT_TRUE(chart.child(*mark.label).text().ends_with("\u00b0"));
          }
        }
      }
    }
  }
}

// From 17 a shown background gives zero padding and a hidden one 5 points; on 16 the default
// padding applies, checked only as more than 5 on top. A container background node exists only
// from 17.
TEST_F(ChartWidgetsTest, paddingAndBackgroundFollowTheSystemVersion) {
  struct Case {
    const char* name;
    OSVersion os;
    bool shown;
    double padding;  // < 0: the default padding
  };
  const Case cases[] = {
      {"17, background shown", {17, 0, 0}, true, 0},
      {"17, background hidden", {17, 0, 0}, false, 5},
      {"16", {16, 4, 0}, true, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Inspector view =
        render::WidgetRenderer::inspect(homeChart(ChartSeries::hourly, sampleEntry()),
                                        environment(WidgetFamily::systemMedium, c.os, c.shown));
    const auto stack = view.find(NodeKind::vStack);
    ASSERT_TRUE(stack);
    // The padding node must wrap the outer vertical stack directly.
    const auto padding = stack->parent();
    ASSERT_TRUE(padding && padding->kind() == NodeKind::padding);
    const ui::EdgeInsets insets = padding->padding();
    if (c.padding >= 0) {
      EXPECT_EQ(insets, (ui::EdgeInsets{c.padding, c.padding, c.padding, c.padding}));
    } else {
      EXPECT_GT(insets.top, 5);
    }
    EXPECT_EQ(view.find(NodeKind::containerBackground).has_value(), (c.os >= OSVersion{17, 0, 0}));
  }
  // The lock-screen charts are clear: from 17 as their container background, before it
  // behind them.
  for (OSVersion os : {OSVersion{17, 0, 0}, OSVersion{16, 0, 0}}) {
    const Inspector view =
        render::WidgetRenderer::inspect(lockScreenChart(ChartSeries::hourly, sampleEntry()),
                                        environment(WidgetFamily::accessoryRectangular, os));
    const bool seventeen = os >= OSVersion{17, 0, 0};
    EXPECT_EQ(view.find(NodeKind::containerBackground).has_value(), seventeen);
    EXPECT_EQ(view.find(NodeKind::background).has_value(), !seventeen);
    // Without a container background value_or supplies white, so before 17 white is expected; from
    // 17 the container background itself is clear.
    EXPECT_EQ(view.tree().containerBackground().value_or(ui::Color::white()),
              seventeen ? ui::Color::clear() : ui::Color::white());
  }
}

// The lock-screen title is the city text unchanged at size 7, in the Chinese family for a Chinese
// city and the other family otherwise; faceFor shows which concrete face the text painter picks.
TEST_F(ChartWidgetsTest, lockScreenTitleIsTheCityVerbatimInItsScriptsFont) {
  struct Case {
    const char* city;
    const char* family;
    const char* face;
  };
  const Case cases[] = {{"Paris", "Minecraft", "Corvane Biwidth 10"},
                        {"上海市", "Zpix", "Corvane Song 12"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.city);
    const Inspector view =
        render::WidgetRenderer::inspect(lockScreenChart(ChartSeries::daily, sampleEntry(c.city)),
                                        environment(WidgetFamily::accessoryRectangular));
    const auto title = view.findText(c.city);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->font(), Font::custom(c.family, 7));
    EXPECT_EQ(render::TextPainter::shared().faceFor(title->text(), render::uiFont(title->font())),
              c.face);
    const auto chart = view.find(NodeKind::chart);
    ASSERT_TRUE(chart);
    // Lock-screen chart labels are size 5, and the daily chart there marks no odd days.
    EXPECT_EQ(labelSize(*chart), 5);
    EXPECT_FALSE(marksOddDays(*chart));
  }
  // A home title with Chinese in it is set in the Chinese pixel font at its line's size.
  const Inspector home =
      render::WidgetRenderer::inspect(homeChart(ChartSeries::hourly, sampleEntry("上海市")),
                                      environment(WidgetFamily::systemMedium));
  // For a Chinese city the home title line keeps size 16 but switches family, while the forecast
  // line stays in the other family at 10.
  EXPECT_EQ(home.findText("Temperature 上海市")->font(), Font::custom("Zpix", 16));
  EXPECT_EQ(home.findText("24-Hour Forecast")->font(), Font::custom("Minecraft", 10));
}

// What a person sees in a large hourly widget: the purple line inside the plot, the area
// under it at 30 % over the widget's blue, and axis labels in the pixel font.
TEST_F(ChartWidgetsTest, theDrawnChartKeepsItsLineInThePlotAndItsAreaAtThirtyPercent) {
  // The same view is laid out once for the plot frame and rendered once at scale 1, so layout
  // points and surface pixels line up.
  const View view = homeChart(ChartSeries::hourly, sampleEntry());
  const Environment large = environment(WidgetFamily::systemLarge);
  const Inspector laidOut = render::WidgetRenderer::inspect(view, large);
  const InspectedNode hourly = chartsOf(laidOut)[0];
  const ui::Rect plot = hourly.chart()->plotFrame;
  const render::Surface surface = render::WidgetRenderer(1).renderWidget(view, large);

  const ui::Color purple = widgets::systemPurple();
  const ui::Color blue = widgets::NamedColor::named("color_blue");
  auto near = [](ui::Color a, ui::Color b) {
    return std::abs(a.r - b.r) < 0.02 && std::abs(a.g - b.g) < 0.02 && std::abs(a.b - b.b) < 0.02;
  };
  // Each channel is 0.3 of purple plus 0.7 of blue, fully opaque; channels 0.6 and 0.2, for
  // instance, blend to 0.18 + 0.14 = 0.32.
  const ui::Color area{purple.r * 0.3 + blue.r * 0.7, purple.g * 0.3 + blue.g * 0.7,
                       purple.b * 0.3 + blue.b * 0.7, 1};
  int linePixels = 0;
  int outside = 0;
  int areaPixels = 0;
  // Only pixels inside the first chart's frame are scanned.
  const ui::Rect top = chartsOf(laidOut)[0].frame();
  for (int y = static_cast<int>(top.minY()); y < static_cast<int>(top.maxY()); ++y) {
    for (int x = static_cast<int>(top.minX()); x < static_cast<int>(top.maxX()); ++x) {
      const ui::Color c = surface.pixel(x, y);
      // The plot frame is widened by one pixel on each side, so antialiased line pixels on its
      // edge still count as inside.
      const bool inside = x + 1 >= plot.minX() && x - 1 <= plot.maxX() && y + 1 >= plot.minY() &&
                          y - 1 <= plot.maxY();
      // Colors match within 0.02 per channel; purple pixels count as line wherever they are, while
      // area-colored pixels count only inside the plot.
      if (near(c, purple)) {
        ++linePixels;
        if (!inside) ++outside;
      } else if (near(c, area) && inside) {
        ++areaPixels;
      }
    }
  }
  // Demands more purple pixels than the plot is wide in points.
  EXPECT_GT(linePixels, plot.width());
  EXPECT_EQ(outside, 0);
  // The area fills most of the plot below the line.
  EXPECT_GT(areaPixels, plot.width() * plot.height() / 4);

  // The chart's first child is an axis label; its family and the face the painter picks for it are
  // checked.
  const auto label = hourly.child(0);
  EXPECT_EQ(label.font().family(), "Minecraft");
  EXPECT_EQ(render::TextPainter::shared().faceFor(label.text(), render::uiFont(label.font())),
            "Corvane Biwidth 10");
}

// Writes PNGs at scale 3 for each series and home family with a Chinese city, and for the
// lock-screen widget with a Latin city, into the configured output directory; any failed write
// fails the test.
TEST_F(ChartWidgetsTest, pictures) {
  const std::filesystem::path dir = CORVANE_TEST_OUTPUT_DIR;
  std::filesystem::create_directories(dir);
  render::WidgetRenderer renderer(3);
  for (ChartSeries leading : {ChartSeries::hourly, ChartSeries::daily}) {
    // File names use 1 for the hourly-led widget and 2 for the daily-led one.
    const std::string n = leading == ChartSeries::hourly ? "1" : "2";
    for (WidgetFamily family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium,
                                WidgetFamily::systemLarge, WidgetFamily::systemExtraLarge}) {
      const auto file =
          dir / ("charts" + n + "-" + std::string(widgets::familyName(family)) + ".png");
      ASSERT_TRUE(
          renderer.renderWidget(homeChart(leading, sampleEntry("上海市")), environment(family))
              .writePng(file)
              .ok());
    }
    ASSERT_TRUE(renderer
                    .renderWidget(lockScreenChart(leading, sampleEntry("Paris")),
                                  environment(WidgetFamily::accessoryRectangular))
                    .writePng(dir / ("lockscreen-charts" + n + ".png"))
                    .ok());
  }
}

}  // namespace
}  // namespace corvane::widget
