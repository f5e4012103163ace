#pragma once

#include <optional>
#include <string>
#include <vector>

#include "CorvaneHomeWidgetExtension/timeline/SimpleEntry.h"
#include "CorvaneHomeWidgetExtension/views/HomeWidgets.h"
#include "CorvaneShared/ForecastPoints.h"
#include "platform/widgets/Environment.h"
#include "platform/widgets/Font.h"
#include "platform/widgets/View.h"
#include "platform/widgets/WidgetFamily.h"

namespace corvane::widget {

// The four chart widgets: the hourly and daily temperature curves of the entry's document on
// the home screen (two widgets, each leading with one curve) and on the lock screen (one
// curve each). The points are read from the entry's document in the unit the app last stored
// in the app group, at every drawing; both curves of an entry share one y range, the lowest
// temperature of both lists − 2 to the highest + 2.

enum class ChartSeries { hourly, daily };

// The unit sub-object the charts read: the app group's "temperatureUint", "metric" when the
// app has stored none. Read anew at each call.
std::string chartTemperatureUnit();

// A title line's font: the Chinese pixel font when the text holds Chinese characters, the
// pixel font otherwise.
widgets::Font chartTitleFont(const std::string& text, double size);

// How a home chart widget lays out in a family: the axis labels' size, the title lines (the
// first caption line's size; a second line, the temperature caption, where there is one) and
// whether the second curve shows. nullopt: a family the widgets do not draw in.
struct HomeChartFamilyLayout {
  double axisLabelSize = 0;
  double firstLineSize = 0;
  std::optional<double> secondLineSize;
  bool bothCharts = false;
};
std::optional<HomeChartFamilyLayout> homeChartFamilyLayout(widgets::WidgetFamily family);

// The title lines of a home chart widget in `family` (the table of homeChartFamilyLayout).
std::vector<std::string> homeChartTitleLines(ChartSeries leading, widgets::WidgetFamily family,
                                             const std::string& city);

// `view` padded around the charts: from 17.0 none where the host shows the container
// background and 5 where it does not; before, the default padding.
widgets::View chartContentPadding(const widgets::View& view);

// ---- Home screen ---------------------------------------------------------------------------

// The title of a home chart view (HomeWidgetSwiftCharts1Title / 2Title by the leading curve).
struct HomeWidgetSwiftChartsTitle {
  ChartSeries leading = ChartSeries::hourly;
  SimpleEntry entry;
  CorvaneWidgetData data;  // passed on, never drawn
  widgets::View body(const widgets::Environment& environment) const;
  operator widgets::View() const;  // NOLINT(google-explicit-constructor)
};

// The chart view (HomeWidgetSwiftCharts1 / 2): title, leading curve and, in the large
// families, the other curve, on "color_blue".
struct HomeWidgetSwiftCharts {
  ChartSeries leading = ChartSeries::hourly;
  SimpleEntry entry;
  CorvaneWidgetData data;
  std::string temperature_uint;  // "metric" or "imperial"
  std::string unit = "\u00b0";
  widgets::View body(const widgets::Environment& environment) const;
  operator widgets::View() const;  // NOLINT(google-explicit-constructor)
};

// The entry view (CorvaneWatchHomeWidgetSwiftCharts1 / 2): the chart view in the four system
// families, with the unit read from the app group as it is built; nothing in the others.
struct CorvaneWatchHomeWidgetSwiftCharts {
  ChartSeries leading = ChartSeries::hourly;
  SimpleEntry entry;
  CorvaneWidgetData data;
  widgets::View body(const widgets::Environment& environment) const;
  operator widgets::View() const;  // NOLINT(google-explicit-constructor)
};

CorvaneWatchHomeWidgetSwiftCharts makeWatchChartsEntryView(const SimpleEntry& entry,
                                                           ChartSeries leading);

struct CorvaneWatchHomeWidgetSwiftChartsWidget1 {
  std::string kind = "CorvaneWatchHomeWidgetSwiftChartsWidget1";
  HomeWidgetConfiguration body() const;
};

struct CorvaneWatchHomeWidgetSwiftChartsWidget2 {
  std::string kind = "CorvaneWatchHomeWidgetSwiftChartsWidget2";
  HomeWidgetConfiguration body() const;
};

// ---- Lock screen ---------------------------------------------------------------------------

// The lock-screen chart (CorvaneLockScreenCharts1HomeWidgetEntryView / 2 by its curve): the
// city at 7 points over one curve with 5-point labels (days: even days only), on a clear
// background; drawn in the rectangular accessory family only.
struct LockScreenChartsEntryView {
  ChartSeries series = ChartSeries::hourly;
  SimpleEntry entry;
  CorvaneWidgetData data;
  std::string temperature_uint;
  std::string unit = "\u00b0";
  widgets::View body(const widgets::Environment& environment) const;
  operator widgets::View() const;  // NOLINT(google-explicit-constructor)
};

// The entry view of `series` for `entry`, with the unit read from the app group now.
LockScreenChartsEntryView makeLockScreenChartsEntryView(const SimpleEntry& entry,
                                                        ChartSeries series);

struct CorvaneLockScreenCharts1HomeWidget {
  std::string kind = "CorvaneLockScreenCharts1HomeWidget";
  HomeWidgetConfiguration body() const;
};

struct CorvaneLockScreenCharts2HomeWidget {
  std::string kind = "CorvaneLockScreenCharts2HomeWidget";
  HomeWidgetConfiguration body() const;
};

}  // namespace corvane::widget
