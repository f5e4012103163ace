/*
 * Builds the chart screen's two temperature charts as a declarative view tree and turns touches on
 * them into a selected point. body() reads the environment, computes one temperature domain from
 * both point lists and passes it to hourlyChart and dailyChart, which wrap chart() in a titled
 * section. Each chart carries an overlay whose tap and drag closures call tap() or drag(); these
 * find the nearest point and store it through select(). select() then fires the host's callback so
 * that a new body is built, and chart() reads the stored selection to draw the annotation. Every
 * closure holds only a weak reference, so a live view tree never keeps the object alive.
 */
#include "Corvane/screens/SalesOverviewChart.h"

#include "Corvane/foundation/GlobalConfig.h"
#include "Corvane/foundation/PublicFunction.h"
#include "Corvane/foundation/SettingUtility.h"
#include "Corvane/screens/Localization.h"
#include "CorvaneShared/ForecastChartMarks.h"
#include "platform/foundation/Calendar.h"
#include "platform/widgets/Chart.h"
#include "platform/widgets/Layouts.h"
#include "platform/widgets/Shapes.h"
#include "platform/widgets/SystemColor.h"
#include "platform/widgets/Text.h"

namespace corvane::app {

namespace {

using widgets::ChartProxy;
using widgets::Font;
using widgets::HierarchicalLevel;
using widgets::Text;
using widgets::View;

// The chart-screen style supplies the domain margin, the axis label size and the matching setting
// used on taps.
const shared::ForecastChartStyle kStyle = shared::ForecastChartStyle::chartScreen();
constexpr double kTitleSize = 12;
constexpr double kCaptionSize = 20;
constexpr double kAnnotationTimeSize = 10;
constexpr double kAnnotationValueSize = 20;
constexpr double kDragMinimumDistance = 10;
constexpr double kRuleWidth = 2;
constexpr double kBoxCornerRadius = 8;
// The screen's own backdrop: what the box's lower layer is filled with.
const ui::Color kBackdrop = ui::Color::rgba8(0x0e, 0x12, 0x30);

// Picks the CJK pixel face when the text contains Chinese and the Latin pixel face otherwise, so
// localized titles and captions render in a face that has their glyphs.
Font scriptFont(const std::string& text, double size) {
  return Font::custom(
      std::string(PublicFunction::containsChinese(text) ? GlobalConfig::cjkPixelFontName
                                                        : GlobalConfig::pixelFontName),
      size);
}

Font pixelFont(double size) {
  return Font::custom(std::string(GlobalConfig::pixelFontName), size);
}

}  // namespace

// The constructor is private, so std::make_shared cannot reach it; the object must still be owned
// by a shared_ptr because body() and chart() call weak_from_this.
std::shared_ptr<SalesOverviewChart> SalesOverviewChart::make(json::Value data, std::string city) {
  const SettingUtility settings;
  // Any setting value other than "temperature_f" gives metric.
  const std::string unit = settings.temperature == "temperature_f" ? "imperial" : "metric";
  return std::shared_ptr<SalesOverviewChart>(
      new SalesOverviewChart(std::move(data), std::move(city), unit));
}

// record_ is parsed from data_ after data_ has been moved in; this works because members are
// initialized in declaration order and data_ is declared before record_.
SalesOverviewChart::SalesOverviewChart(json::Value data, std::string city,
                                       std::string temperatureUnit)
    : data_(std::move(data)),
      record_(shared::readWeatherRecord(data_)),
      city_(std::move(city)),
      temperatureUnit_(std::move(temperatureUnit)) {}

std::vector<shared::Forecast> SalesOverviewChart::hourlyForecasts() const {
  return shared::hourlyForecasts(record_, temperatureUnit_);
}

std::vector<shared::Forecast> SalesOverviewChart::dailyForecasts() const {
  return shared::dailyForecasts(record_, temperatureUnit_);
}

shared::TemperatureBounds SalesOverviewChart::temperatureExtremes() const {
  return shared::temperatureBounds(hourlyForecasts(), dailyForecasts());
}

View SalesOverviewChart::body() {
  // Capturing a weak pointer keeps the view tree from owning the chart; once the object is gone
  // the closure draws an empty view.
  std::weak_ptr<SalesOverviewChart> weak = weak_from_this();
  return widgets::CustomView("SalesOverviewChart", [weak](const widgets::Environment& e) {
    auto self = weak.lock();
    if (!self) return View();
    // Stored for annotation(), which runs later from the chart background and needs the direction
    // to place the box on the correct side.
    self->layoutDirection_ = e.layoutDirection;
    const std::string caption = Localization::forecastsTemperature() + " " + self->city_;
    // Both charts receive the same lower and upper bound, so the same height means the same
    // temperature in each.
    const auto domain = shared::temperatureDomain(self->temperatureExtremes(), kStyle.domainMargin);
    return View(
        widgets::VStack({self->hourlyChart(Localization::forecastsHours(), caption,
                                           self->hourlyForecasts(), domain.lower, domain.upper),
                         self->dailyChart(Localization::forecastsDays(), caption,
                                          self->dailyForecasts(), domain.lower, domain.upper)}));
  });
}

View SalesOverviewChart::hourlyChart(const std::string& title, const std::string& caption,
                                     const std::vector<Forecast>& points, double lower,
                                     double upper) {
  return section(title, caption, chart(points, lower, upper, false));
}

View SalesOverviewChart::dailyChart(const std::string& title, const std::string& caption,
                                    const std::vector<Forecast>& points, double lower,
                                    double upper) {
  // Differs from hourlyChart only in the daily flag, which selects the daily selection, the
  // day-long calendar interval and the daily text formats.
  return section(title, caption, chart(points, lower, upper, true));
}

View SalesOverviewChart::section(const std::string& title, const std::string& caption,
                                 View chart) const {
  const ui::Color white = ui::Color::white();
  return widgets::VStack(
             widgets::HorizontalAlignment::leading,
             {Text(title)
                  .font(scriptFont(title, kTitleSize))
                  .foregroundColor(widgets::hierarchical(white, HierarchicalLevel::secondary))
                  .padding(widgets::Edges::bottom, 0.5),
              Text(caption).font(scriptFont(caption, kCaptionSize)).foregroundColor(white),
              std::move(chart)})
      .padding();
}

View SalesOverviewChart::chart(const std::vector<Forecast>& points, double lower, double upper,
                               bool daily) {
  std::weak_ptr<SalesOverviewChart> weak = weak_from_this();
  // The selection is copied now, so the background draws it as it stood when this body was built;
  // a later change reaches the screen only through a rebuilt body.
  const std::optional<Forecast> selected = daily ? selectedDays_ : selectedHours_;
  return shared::forecastChart(points, daily, {lower, upper}, pixelFont(kStyle.axisLabelSize),
                               unit_)
      .chartOverlay([weak, daily](const ChartProxy& proxy) {
        // A clear layer spans the chart so that taps and drags land on it; the proxy is captured
        // by value so later gestures can convert their points.
        return View(ui::Color::clear())
            .onTapGesture([weak, daily, proxy](ui::Point p) {
              if (auto self = weak.lock()) self->tap(p, proxy, daily);
            })
            .onDragGesture(kDragMinimumDistance, [weak, daily, proxy](ui::Point p) {
              if (auto self = weak.lock()) self->drag(p, proxy, daily);
            });
      })
      .chartBackground([weak, daily, selected](const ChartProxy& proxy) {
        auto self = weak.lock();
        // With no selection, or with the chart destroyed, nothing is drawn behind the marks.
        if (!self || !selected) return View();
        return self->annotation(*selected, proxy, daily);
      });
}

View SalesOverviewChart::annotation(const Forecast& selected, const ChartProxy& proxy,
                                    bool daily) const {
  // The selected date is widened to the whole hour or day that contains it; the start and end
  // positions of that interval are what the rule and the box are placed against.
  const foundation::Calendar::Interval interval = foundation::Calendar::current().interval(
      daily ? foundation::CalendarUnit::day : foundation::CalendarUnit::hour, selected.date);
  const ui::Size size = proxy.chartSize();
  const shared::AnnotationGeometry g =
      shared::annotationGeometry(proxy.position(interval.start), proxy.position(interval.end),
                                 proxy.plotFrame().minX(), proxy.plotFrame().maxY(), size.width,
                                 layoutDirection_ == widgets::LayoutDirection::rightToLeft);
  const ui::Color purple = widgets::systemPurple();
  const ui::Color quaternary =
      widgets::hierarchical(ui::Color::white(), HierarchicalLevel::quaternary);

  // The 2-point rule is shifted left by half its width so it is centred on g.lineX; for a lineX of
  // 40 its leading edge sits at 39.
  const View rule = View(quaternary)
                        .frame(kRuleWidth, g.lineHeight)
                        .padding(widgets::Edges::leading, g.lineX - kRuleWidth / 2);
  // The lower background layer is the opaque backdrop and the upper one is quaternary white at 70
  // percent of its alpha, so chart marks behind the box do not show through; the negative insets
  // make the background 4 points taller and 8 points wider on each side than the text.
  const View box =
      widgets::VStack(widgets::HorizontalAlignment::leading,
                      {Text(shared::annotationTimeText(selected.date, daily))
                           .font(pixelFont(kAnnotationTimeSize))
                           .foregroundColor(purple)
                           .padding(widgets::Edges::bottom, 0.5),
                       Text(shared::annotationValueText(selected, daily, unit_))
                           .font(pixelFont(kAnnotationValueSize))
                           .foregroundColor(purple)})
          .frame(shared::kAnnotationBoxWidth, std::nullopt, widgets::Alignment::leading)
          .background(
              widgets::ZStack({widgets::RoundedRectangle(kBoxCornerRadius, kBackdrop),
                               widgets::RoundedRectangle(kBoxCornerRadius,
                                                         quaternary.withAlpha(quaternary.a * 0.7))})
                  .padding(ui::EdgeInsets{-4, -8, -4, -8}))
          .padding(widgets::Edges::leading, g.boxOffset);
  // The stack fills the whole chart with top-leading alignment, so the leading paddings of the
  // rule and the box act as x offsets from the chart's left edge.
  return widgets::ZStack(widgets::Alignment::topLeading, {rule, box})
      .frame(size.width, size.height, widgets::Alignment::topLeading);
}

std::optional<shared::Forecast> SalesOverviewChart::findElement(ui::Point location,
                                                                const ChartProxy& proxy,
                                                                bool daily) const {
  // Points are rebuilt from the record on every call, so the result is a fresh copy that can only
  // be matched to a stored selection by date.
  const std::vector<Forecast> points = daily ? dailyForecasts() : hourlyForecasts();
  // Overlay coordinates include the axis area; subtracting the plot frame's left edge gives the x
  // that the proxy converts back to a date.
  const double x = location.x - proxy.plotFrame().minX();
  const auto index = shared::nearestPointIndex(points, proxy.value(x));
  // When no index is found, no point is returned and the caller clears or keeps the selection as
  // its own rule decides.
  if (!index) return std::nullopt;
  return points[*index];
}

void SalesOverviewChart::tap(ui::Point location, const ChartProxy& proxy, bool daily) {
  const std::optional<Forecast>& current = daily ? selectedDays_ : selectedHours_;
  // selectionAfterTap decides the new selection from that chart's current selection and the point
  // found, using the style's matching setting.
  select(shared::selectionAfterTap(current, findElement(location, proxy, daily), kStyle.matching),
         daily);
}

void SalesOverviewChart::drag(ui::Point location, const ChartProxy& proxy, bool daily) {
  // Unlike a tap, a drag always replaces the selection with the point under the finger, and clears
  // it when no point is found.
  select(findElement(location, proxy, daily), daily);
}

void SalesOverviewChart::select(std::optional<Forecast> element, bool daily) {
  (daily ? selectedDays_ : selectedHours_) = std::move(element);
  // Without a callback the stored selection still changes, but nothing asks for a new body, so the
  // screen stays as it was.
  if (onChange_) onChange_();
}

}  // namespace corvane::app
