#pragma once

#include "CorvaneHomeWidgetExtension/timeline/CorvaneWidgetData.h"
#include "CorvaneHomeWidgetExtension/timeline/DynamicConfigurationIntent.h"
#include "platform/json/Value.h"

namespace corvane::widget {

// One entry of a widget's timeline: the moment it shows (seconds since 1970, main-loop
// clock), the configuration it was made for, the texts it shows and the whole weather
// document they were read from (JSON null when there is none), which the chart widgets read
// again. Views read an entry and never change it. A plain value.
struct SimpleEntry {
  double date = 0;
  DynamicConfigurationIntent configuration;
  CorvaneWidgetData data;
  json::Value json;
};

}  // namespace corvane::widget
