/*
 * Builds the whole chart in one expression: a mark builder run once per point, then modifiers for
 * the y scale, the y axis, the x axis and the hidden legend. The axis label functions return
 * optional text, and an absent label leaves that axis mark without content. The daily flag picks
 * both the x stride and the lower edge of each area mark.
 */
#include "CorvaneShared/ForecastChartMarks.h"

#include <string>

#include "platform/foundation/Calendar.h"
#include "platform/widgets/SystemColor.h"
#include "platform/widgets/Text.h"

namespace corvane::shared {

using foundation::CalendarUnit;
using widgets::AxisMarkContent;
using widgets::AxisMarkValues;
using widgets::AxisValue;
using widgets::ChartMark;
using widgets::PlottableValue;

namespace {

// Opacity applied only to the area marks; the lines stay opaque.
constexpr double kAreaOpacity = 0.3;
// Parameter of the Catmull-Rom interpolation shared by the line and the area.
constexpr double kSplineParameter = 0.5;

// nullopt gives an empty mark; any text is drawn white in the given font.
AxisMarkContent labelled(std::optional<std::string> text, const widgets::Font& font) {
  if (!text) return AxisMarkContent::none();
  return AxisMarkContent::standard(
      widgets::Text(std::move(*text)).font(font).foregroundColor(ui::Color::white()));
}

}  // namespace

widgets::Chart forecastChart(const std::vector<Forecast>& points, bool daily,
                             TemperatureDomain domain, const widgets::Font& labelFont,
                             std::string_view unit, bool evenDaysOnly) {
  const ui::Color purple = widgets::systemPurple();
  const auto spline = widgets::InterpolationMethod::catmullRom(kSplineParameter);
  // In hourly charts the area runs from the domain's lower bound to the point's maxTemp; with a
  // domain of 10 to 30, the fill starts at 10 whatever the temperature.
  const double floor = domain.lower;
  // These closures capture the font and the flag by value, so the axis marks hold no reference to
  // the caller's objects.
  widgets::AxisMarks xAxis =
      daily ? widgets::AxisMarks{AxisMarkValues::stride(CalendarUnit::day),
                                 [labelFont, evenDaysOnly](const AxisValue& value) {
                                   return labelled(dailyAxisLabel(value.value, evenDaysOnly),
                                                   labelFont);
                                 }}
            : widgets::AxisMarks{AxisMarkValues::stride(CalendarUnit::hour),
                                 [labelFont](const AxisValue& value) {
                                   return labelled(hourlyAxisLabel(value.value), labelFont);
                                 }};
  // Each point's id, as a UUID string, identifies its group of marks.
  return widgets::Chart::forEach(
             points, [](const Forecast& p) { return p.id.uuidString(); },
             [&](const Forecast& p) -> std::vector<ChartMark> {
               // Both marks share one x value named "Date", and every y value is named "Temp".
               const auto x = PlottableValue::date("Date", p.date);
               return {
                   widgets::LineMark(x, PlottableValue::value("Temp", p.temp))
                       .foregroundStyle(purple)
                       .interpolationMethod(spline),
                   widgets::AreaMark(x, PlottableValue::value("Temp", daily ? p.minTemp : floor),
                                     PlottableValue::value("Temp", p.maxTemp))
                       .foregroundStyle(purple)
                       .interpolationMethod(spline)
                       .opacity(kAreaOpacity)};
             })
      .chartYScale(domain.lower, domain.upper)
      .chartYAxis({AxisMarkValues::automatic(),
                   [labelFont, unit = std::string(unit)](const AxisValue& value) {
                     return labelled(temperatureAxisLabel(value.value, unit), labelFont);
                   }})
      .chartXAxis(std::move(xAxis))
      .chartLegend(widgets::Visibility::hidden);
}

}  // namespace corvane::shared
