#pragma once

#include <memory>

#include "CorvaneHomeWidgetExtension/timeline/CorvaneWidgetData.h"
#include "CorvaneHomeWidgetExtension/timeline/DynamicConfigurationIntent.h"
#include "CorvaneShared/WeatherRecord.h"

namespace corvane::widget {

// One entry of a widget's timeline: the moment it shows (seconds since 1970, main-loop
// clock), the configuration it was made for, the texts it shows and the weather record they
// were read from (null when no weather came), whose hours and days the chart widgets draw.
// Views read an entry and never change it. A plain value; copies share the record.
struct SimpleEntry {
  double date = 0;
  DynamicConfigurationIntent configuration;
  CorvaneWidgetData data;
  std::shared_ptr<const shared::WeatherRecord> weather;
};

}  // namespace corvane::widget
