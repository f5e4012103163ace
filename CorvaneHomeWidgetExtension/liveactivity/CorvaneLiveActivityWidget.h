#pragma once

#include "CorvaneHomeWidgetExtension/timeline/CorvaneWidgetData.h"
#include "CorvaneShared/CorvaneLiveActivityAttributes.h"
#include "platform/widgets/LiveActivity.h"
#include "platform/widgets/View.h"

namespace corvane::widget {

// The live activity the app starts, as the extension draws it: the lock-screen card (the
// watch face of the home widgets in white over "color_blue") and the Dynamic Island. The
// extension never starts, updates or ends an activity; every view is built afresh from the
// state it is given. Views are values; draw them on the main thread.

using ActivityAttributes = shared::CorvaneLiveActivityAttributes;
using ActivityContext = widgets::ActivityViewContext<ActivityAttributes>;

// The record of a state: its 19 fields copied under the same names.
CorvaneWidgetData widgetData(const ActivityAttributes::ContentState& state);

// The card. Its first layer is "color_blue", except from 17.0 where the host shows no
// container background (clear then); it sets no widget background of its own. The details
// column (humidity, rain, wind) shows only where the environment's family is systemMedium.
struct LockScreenLiveActivityView {
  ActivityContext context;
  widgets::View body() const;
  operator widgets::View() const;  // NOLINT(google-explicit-constructor)
};

// The island of a context: expanded leading (phrase and icon), trailing (temperature and
// unit sign), an empty centre and bottom (place and feels-like row); compact leading (phrase
// and icon), compact trailing (temperature and unit sign), minimal (the compact trailing
// view); keyline "color_blue".
widgets::DynamicIsland corvaneDynamicIsland(const ActivityContext& context);

// The widget: the card as its content, the island above. No kind: the host finds it by the
// attributes' type name, "CorvaneLiveActivityAttributes".
struct CorvaneLiveActivityWidget {
  static constexpr const char* kAttributesType = "CorvaneLiveActivityAttributes";
  widgets::ActivityConfiguration<ActivityAttributes> body() const;
};

}  // namespace corvane::widget
