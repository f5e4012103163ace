#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CorvaneShared/ForecastChartModel.h"
#include "CorvaneShared/ForecastPoints.h"
#include "platform/json/Value.h"
#include "platform/ui/Geometry.h"
#include "platform/widgets/ChartProxy.h"
#include "platform/widgets/Environment.h"
#include "platform/widgets/View.h"

namespace corvane::app {

// The content of the chart screen: two sections, the coming hours above the coming days,
// each a title, a caption with the city and a chart with a purple line and a purple area on
// one shared temperature scale (the lowest temperature of both lists − 5 to the highest + 5).
// A tap or a drag on a chart picks the point nearest the touched date; the chart then shows
// a rule through that point's hour or day and a box with its time and temperature.
//
// The two selections are the view's only state; `body()` describes the view for the current
// state and is made again when one changes (the host hears it through setOnChange). The
// document is read once, into its weather record; points are made afresh from the record for
// every drawing and touch, so they are matched by date, never by id. Made by the chart screen,
// which hosts it; main thread.
class SalesOverviewChart : public std::enable_shared_from_this<SalesOverviewChart> {
 public:
  using Forecast = shared::Forecast;

  // The unit system comes from the temperature setting ("temperature_f": imperial, anything
  // else metric), read now.
  static std::shared_ptr<SalesOverviewChart> make(json::Value data, std::string city);

  const json::Value& data() const { return data_; }
  const std::string& city() const { return city_; }
  const std::string& temperature_uint() const { return temperatureUnit_; }
  const std::string& unit() const { return unit_; }
  const std::optional<Forecast>& selectedElementHours() const { return selectedHours_; }
  const std::optional<Forecast>& selectedElementDays() const { return selectedDays_; }

  // The point lists, in the document's order.
  std::vector<Forecast> hourlyForecasts() const;
  std::vector<Forecast> dailyForecasts() const;
  // The lowest and highest temperature of both lists (0 and 100 when there are none).
  shared::TemperatureBounds temperatureExtremes() const;

  // The view for the current selections; reads the layout direction of its environment.
  widgets::View body();
  widgets::View hourlyChart(const std::string& title, const std::string& caption,
                            const std::vector<Forecast>& points, double lower, double upper);
  widgets::View dailyChart(const std::string& title, const std::string& caption,
                           const std::vector<Forecast>& points, double lower, double upper);

  // The point of the hourly (or daily) list nearest the date at `location` (overlay
  // coordinates); none where the chart has no date or no points.
  std::optional<Forecast> findElement(ui::Point location, const widgets::ChartProxy& proxy,
                                      bool daily) const;

  // The gestures of a chart, as its overlay calls them.
  void tap(ui::Point location, const widgets::ChartProxy& proxy, bool daily);
  void drag(ui::Point location, const widgets::ChartProxy& proxy, bool daily);

  // Called after a selection has changed (the host then makes the body again).
  void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

 private:
  SalesOverviewChart(json::Value data, std::string city, std::string temperatureUnit);
  widgets::View section(const std::string& title, const std::string& caption,
                        widgets::View chart) const;
  widgets::View chart(const std::vector<Forecast>& points, double lower, double upper, bool daily);
  widgets::View annotation(const Forecast& selected, const widgets::ChartProxy& proxy,
                           bool daily) const;
  void select(std::optional<Forecast> element, bool daily);

  json::Value data_;
  shared::WeatherRecord record_;
  std::string city_;
  std::string temperatureUnit_;
  std::string unit_ = "\u00b0";
  std::optional<Forecast> selectedHours_;
  std::optional<Forecast> selectedDays_;
  widgets::LayoutDirection layoutDirection_ = widgets::LayoutDirection::leftToRight;
  std::function<void()> onChange_;
};

}  // namespace corvane::app
