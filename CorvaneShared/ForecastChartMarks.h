#pragma once

#include <string_view>
#include <vector>

#include "CorvaneShared/ForecastChartModel.h"
#include "CorvaneShared/ForecastPoints.h"
#include "platform/widgets/Chart.h"
#include "platform/widgets/Font.h"

namespace corvane::shared {

// A temperature chart as the chart screen and the chart widgets draw it, over `points` (one
// set of marks per point, keyed by its id) on the y range `domain`:
//   - hours: a purple line through each temp and a purple area at 30 % from the bottom of the
//     range up to it;
//   - days: a purple line through each day's mid-point and a purple band at 30 % from its
//     minimum to its maximum;
// one Catmull-Rom spline (alpha 0.5) for every mark. The x axis marks every hour (labelled
// only at 00, 06, 12 and 18 UTC) or every day (or only even days, counted in UTC); the y axis
// marks round values, each labelled truncated with `unit` after it. Every label is white in
// `labelFont`; the legend is hidden. The caller adds what is its own (overlay, background).
widgets::Chart forecastChart(const std::vector<Forecast>& points, bool daily,
                             TemperatureDomain domain, const widgets::Font& labelFont,
                             std::string_view unit, bool evenDaysOnly = false);

}  // namespace corvane::shared
