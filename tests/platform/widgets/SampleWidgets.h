#pragma once

#include <string>

#include "platform/widgets/LiveActivity.h"
#include "platform/widgets/View.h"

namespace corvane::widgets::samples {

// Widget-like trees made of every kind of view, laid out the way the app's widgets are: the
// layout and drawing tests and the benchmark use them.

// The texts a sample shows.
struct Reading {
  std::string location = "Shanghai";
  std::string temperature = "30";
  std::string unit = "metric";
  std::string feelsLike = "28";
  std::string range = "24~31";
  std::string humidity = "73 %";
  std::string rain = "2 % + 0.0";
  std::string wind = "NNE 21";
  std::string icon = "031-cloudy-2";
  std::string symbol = "cloud.rain";
  std::string phrase = "Light Rain";
};

// A home widget: location and icon, a large temperature, feels-like and range; in the medium
// family a column of humidity, rain and wind. The colour layer and the container background
// follow the system version and the container flag.
View homeWidget(const Reading& reading);
// Lock-screen accessories.
View circularGauge(double value, double lower, double upper, const std::string& centre,
                   bool endLabels);
View circularBadge(const Reading& reading);
View rectangularFace(const Reading& reading);
View inlineFace(const Reading& reading);
// The live activity's card and island.
View activityCard(const Reading& reading);
DynamicIsland activityIsland(const Reading& reading);

}  // namespace corvane::widgets::samples
