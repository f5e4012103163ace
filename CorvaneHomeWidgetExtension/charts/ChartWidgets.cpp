/*
 * Builds the forecast chart widgets for the home screen and the lock screen. Each configuration
 * pairs a Provider with a content closure that makes an entry view for a SimpleEntry. An entry
 * view reads the widget family from the environment and returns an empty view for families it does
 * not support. Otherwise it builds ChartPoints from the entry's weather, and ChartPoints keeps the
 * hourly and daily series on one shared temperature domain, so two stacked charts use the same
 * scale. Each view becomes a named CustomView that captures a copy of itself and calls its body
 * with the environment.
 */
#include "CorvaneHomeWidgetExtension/charts/ChartWidgets.h"

#include <memory>

#include "CorvaneHomeWidgetExtension/timeline/AppGroupUtility.h"
#include "CorvaneHomeWidgetExtension/timeline/GlobalConfig.h"
#include "CorvaneHomeWidgetExtension/timeline/Localization.h"
#include "CorvaneHomeWidgetExtension/timeline/Provider.h"
#include "CorvaneHomeWidgetExtension/timeline/SampleWidgetData.h"
#include "CorvaneHomeWidgetExtension/views/WidgetBackground.h"
#include "CorvaneShared/ChineseText.h"
#include "CorvaneShared/ForecastChartMarks.h"
#include "CorvaneShared/ForecastChartModel.h"
#include "platform/widgets/Layouts.h"
#include "platform/widgets/NamedColor.h"
#include "platform/widgets/Shapes.h"
#include "platform/widgets/Text.h"

namespace corvane::widget {

using widgets::Environment;
using widgets::Font;
using widgets::HierarchicalLevel;
using widgets::HorizontalAlignment;
using widgets::Text;
using widgets::View;
using widgets::WidgetFamily;

namespace {

constexpr const char* kBackgroundColor = "color_blue";
constexpr double kLockScreenLabelSize = 5;
// Titles are two points larger than axis labels: 7 against 5.
constexpr double kLockScreenTitleSize = kLockScreenLabelSize + 2;
// Padding used when the container background is drawn but not shown.
constexpr double kUnshownBackgroundPadding = 5;

struct ChartPoints {
  std::vector<shared::Forecast> hourly;
  std::vector<shared::Forecast> daily;
  shared::TemperatureDomain domain;

  // A null weather record gives two empty series; the domain is still taken from their bounds with
  // the widget style's margin.
  ChartPoints(const std::shared_ptr<const shared::WeatherRecord>& weather, const std::string& unit)
      : hourly(weather ? shared::hourlyForecasts(*weather, unit) : std::vector<shared::Forecast>()),
        daily(weather ? shared::dailyForecasts(*weather, unit) : std::vector<shared::Forecast>()),
        domain(shared::temperatureDomain(shared::temperatureBounds(hourly, daily),
                                         shared::ForecastChartStyle::widget(0).domainMargin)) {}

  // Draws the daily series for ChartSeries::daily and the hourly one otherwise, always with the
  // pixel font at `labelSize` and the shared domain.
  View chart(ChartSeries series, double labelSize, const std::string& unit,
             bool evenDaysOnly) const {
    const bool days = series == ChartSeries::daily;
    return shared::forecastChart(days ? daily : hourly, days, domain,
                                 Font::custom(std::string(GlobalConfig::pixelFontName), labelSize),
                                 unit, evenDaysOnly);
  }
};

ChartSeries other(ChartSeries series) {
  return series == ChartSeries::hourly ? ChartSeries::daily : ChartSeries::hourly;
}

// The first name for an hourly series and the second for a daily one, which keeps the view names
// numbered 1 and 2.
const char* numbered(ChartSeries leading, const char* one, const char* two) {
  return leading == ChartSeries::hourly ? one : two;
}

// Hourly charts get display name and description 1, daily charts get 2; every chart uses the
// dynamic configuration intent and a new Provider.
HomeWidgetConfiguration chartConfiguration(const std::string& kind,
                                           std::function<View(const SimpleEntry&)> content,
                                           ChartSeries series) {
  const bool hourly = series == ChartSeries::hourly;
  return HomeWidgetConfiguration(kind, std::string(DynamicConfigurationIntent::kClassName),
                                 std::make_shared<Provider>(), std::move(content))
      .configurationDisplayName(hourly ? Localization::chartsDisplayName1()
                                       : Localization::chartsDisplayName2())
      .description(hourly ? Localization::chartsDisplayDescription1()
                          : Localization::chartsDisplayDescription2());
}

// The closure captures the leading series by value, so each configuration keeps its own series.
HomeWidgetConfiguration homeChartConfiguration(const std::string& kind, ChartSeries leading) {
  return chartConfiguration(
             kind,
             [leading](const SimpleEntry& entry) -> View {
               return makeWatchChartsEntryView(entry, leading);
             },
             leading)
      .supportedFamilies({WidgetFamily::systemSmall, WidgetFamily::systemMedium,
                          WidgetFamily::systemLarge, WidgetFamily::systemExtraLarge});
}

// Lock-screen charts are offered only in the rectangular accessory family.
HomeWidgetConfiguration lockScreenChartConfiguration(const std::string& kind, ChartSeries series) {
  return chartConfiguration(
             kind,
             [series](const SimpleEntry& entry) -> View {
               return makeLockScreenChartsEntryView(entry, series);
             },
             series)
      .supportedFamilies({WidgetFamily::accessoryRectangular});
}

}  // namespace

// A missing or empty stored unit falls back to "metric".
std::string chartTemperatureUnit() {
  const std::string stored = AppGroupUtility().temperatureUint.value_or("");
  return stored.empty() ? "metric" : stored;
}

// Text that contains Chinese uses the CJK pixel font and other text the plain pixel font.
Font chartTitleFont(const std::string& text, double size) {
  return Font::custom(std::string(shared::containsChinese(text) ? GlobalConfig::cjkPixelFontName
                                                                : GlobalConfig::pixelFontName),
                      size);
}

// Small has no second-line size, only large and extra large show both charts, and every other
// family gives none, which the views treat as empty.
std::optional<HomeChartFamilyLayout> homeChartFamilyLayout(WidgetFamily family) {
  switch (family) {
    case WidgetFamily::systemSmall:
      return HomeChartFamilyLayout{5, 12, std::nullopt, false};
    case WidgetFamily::systemMedium:
      return HomeChartFamilyLayout{6, 10, 16, false};
    case WidgetFamily::systemLarge:
      return HomeChartFamilyLayout{8, 10, 16, true};
    case WidgetFamily::systemExtraLarge:
      return HomeChartFamilyLayout{8, 12, 20, true};
    default:
      return std::nullopt;
  }
}

// Small gives one line, a short label and the city; medium and larger give a label line, then the
// temperature word and the city; other families give no lines.
std::vector<std::string> homeChartTitleLines(ChartSeries leading, WidgetFamily family,
                                             const std::string& city) {
  const bool hourly = leading == ChartSeries::hourly;
  const std::string temperature = Localization::forecastsTemperature() + " " + city;
  switch (family) {
    case WidgetFamily::systemSmall:
      return {(hourly ? Localization::forecastsHoursLite() : Localization::forecastsDaysLite()) +
              " " + city};
    case WidgetFamily::systemMedium:
      return {hourly ? Localization::forecastsHours() : Localization::forecastsDays(), temperature};
    case WidgetFamily::systemLarge:
    case WidgetFamily::systemExtraLarge:
      return {hourly ? Localization::forecastsHoursDays() : Localization::forecastsDaysHours(),
              temperature};
    default:
      return {};
  }
}

// With no container background the view gets default padding; with one it gets none when the
// background is shown and 5 points when it is not.
View chartContentPadding(const View& view) {
  return widgets::EnvironmentReader([view](const Environment& environment) {
    if (!drawsContainerBackground(environment)) return view.padding();
    return view.padding(widgetBackgroundShown(environment) ? 0 : kUnshownBackgroundPadding);
  });
}

// ---- Home screen ---------------------------------------------------------------------------

View HomeWidgetSwiftChartsTitle::body(const Environment& environment) const {
  const auto layout = homeChartFamilyLayout(environment.widgetFamily);
  // An unsupported family draws nothing.
  if (!layout) return View();
  // The last line is the main title at the second-line size, or at the first-line size when there
  // is none, as for small; when there are two lines, the first becomes a caption above it.
  const auto lines = homeChartTitleLines(leading, environment.widgetFamily, entry.data.city);
  const ui::Color white = ui::Color::white();
  // Each line's own font wins over the environment font set around it.
  const View main =
      View(Text(lines.back())
               .font(chartTitleFont(lines.back(),
                                    layout->secondLineSize.value_or(layout->firstLineSize))))
          .font(Font::title2().bold())
          .foregroundColor(widgets::hierarchical(white, HierarchicalLevel::primary));
  // Small has a single line, so no caption is added.
  if (lines.size() == 1) return main;
  const View caption =
      View(Text(lines.front()).font(chartTitleFont(lines.front(), layout->firstLineSize)))
          .font(Font::style(widgets::TextStyle::callout))
          .foregroundColor(widgets::hierarchical(white, HierarchicalLevel::secondary))
          .padding(widgets::Edges::bottom, 0.5);
  // The caption comes first so it sits above the main line.
  return widgets::Group({caption, main});
}

HomeWidgetSwiftChartsTitle::operator View() const {
  // The view name follows the leading series, 1 for hourly and 2 for daily.
  return widgets::CustomView(
      numbered(leading, "HomeWidgetSwiftCharts1Title", "HomeWidgetSwiftCharts2Title"),
      [self = *this](const Environment& environment) { return self.body(environment); });
}

View HomeWidgetSwiftCharts::body(const Environment& environment) const {
  const auto layout = homeChartFamilyLayout(environment.widgetFamily);
  if (!layout) return View();
  // Built again on each body call from the entry's weather and the stored unit.
  const ChartPoints points(entry.weather, temperature_uint);
  const double s = layout->axisLabelSize;
  // Only the small daily widget marks even days alone: its days would crowd otherwise.
  const bool evenDays =
      leading == ChartSeries::daily && environment.widgetFamily == WidgetFamily::systemSmall;
  // The title, then the leading chart; large and extra large then add the other series without the
  // even-day filter.
  std::vector<View> rows = {HomeWidgetSwiftChartsTitle{leading, entry, data},
                            points.chart(leading, s, unit, evenDays)};
  if (layout->bothCharts) rows.push_back(points.chart(other(leading), s, unit, false));
  // Padding is applied to the whole stack before the blue background goes behind it.
  const View stack = chartContentPadding(widgets::VStack(HorizontalAlignment::leading, rows));
  return widgetBackground(widgets::Group({stack}), widgets::NamedColor::named(kBackgroundColor));
}

HomeWidgetSwiftCharts::operator View() const {
  return widgets::CustomView(
      numbered(leading, "HomeWidgetSwiftCharts1", "HomeWidgetSwiftCharts2"),
      [self = *this](const Environment& environment) { return self.body(environment); });
}

View CorvaneWatchHomeWidgetSwiftCharts::body(const Environment& environment) const {
  // The family is checked here as well, so an unsupported family gets an empty view before the
  // stored unit is read.
  if (!homeChartFamilyLayout(environment.widgetFamily)) return View();
  return HomeWidgetSwiftCharts{leading, entry, data, chartTemperatureUnit()};
}

CorvaneWatchHomeWidgetSwiftCharts::operator View() const {
  return widgets::CustomView(
      numbered(leading, "CorvaneWatchHomeWidgetSwiftCharts1", "CorvaneWatchHomeWidgetSwiftCharts2"),
      [self = *this](const Environment& environment) { return self.body(environment); });
}

CorvaneWatchHomeWidgetSwiftCharts makeWatchChartsEntryView(const SimpleEntry& entry,
                                                           ChartSeries leading) {
  // The view's data field holds sampleWidgetData(), while the title reads the city from
  // entry.data.
  return {leading, entry, sampleWidgetData()};
}

HomeWidgetConfiguration CorvaneWatchHomeWidgetSwiftChartsWidget1::body() const {
  return homeChartConfiguration(kind, ChartSeries::hourly);
}

HomeWidgetConfiguration CorvaneWatchHomeWidgetSwiftChartsWidget2::body() const {
  return homeChartConfiguration(kind, ChartSeries::daily);
}

// ---- Lock screen ---------------------------------------------------------------------------

View LockScreenChartsEntryView::body(const Environment& environment) const {
  // Only the rectangular accessory family is drawn; other families get an empty view.
  if (environment.widgetFamily != WidgetFamily::accessoryRectangular) return View();
  const ChartPoints points(entry.weather, temperature_uint);
  const std::string& city = entry.data.city;
  // The city line sits above the chart, and daily charts mark even days only.
  const View stack = widgets::VStack(
      HorizontalAlignment::leading,
      // One line: a long name is cut rather than take a second line from the plot.
      {Text(city).font(chartTitleFont(city, kLockScreenTitleSize)).lineLimit(1),
       points.chart(series, kLockScreenLabelSize, unit, series == ChartSeries::daily)});
  // Where container backgrounds are drawn, a clear one is set through containerBackground;
  // otherwise a clear view goes behind the stack.
  if (drawsContainerBackground(environment)) return stack.containerBackground(ui::Color::clear());
  return stack.background(View(ui::Color::clear()));
}

LockScreenChartsEntryView::operator View() const {
  return widgets::CustomView(
      numbered(series, "CorvaneLockScreenCharts1HomeWidgetEntryView",
               "CorvaneLockScreenCharts2HomeWidgetEntryView"),
      [self = *this](const Environment& environment) { return self.body(environment); });
}

LockScreenChartsEntryView makeLockScreenChartsEntryView(const SimpleEntry& entry,
                                                        ChartSeries series) {
  // The unit is read from shared storage each time a view is made.
  return {series, entry, sampleWidgetData(), chartTemperatureUnit()};
}

HomeWidgetConfiguration CorvaneLockScreenCharts1HomeWidget::body() const {
  return lockScreenChartConfiguration(kind, ChartSeries::hourly);
}

HomeWidgetConfiguration CorvaneLockScreenCharts2HomeWidget::body() const {
  return lockScreenChartConfiguration(kind, ChartSeries::daily);
}

}  // namespace corvane::widget
