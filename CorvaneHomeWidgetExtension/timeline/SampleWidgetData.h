#pragma once

#include "CorvaneHomeWidgetExtension/timeline/CorvaneWidgetData.h"

namespace corvane::widget {

// The record that previews show: the app's location and unit as the app group held them when
// it was first asked for, the localised "Sunny" and made-up values (note "40%" and
// "10% + 0.0", without the blank the provider writes). Built once per process, on first use,
// from any thread; later changes to the app group do not reach it.
const CorvaneWidgetData& sampleWidgetData();

}  // namespace corvane::widget
