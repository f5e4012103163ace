#pragma once

#include <string>

#include "CorvaneHomeWidgetExtension/timeline/SimpleEntry.h"
#include "CorvaneHomeWidgetExtension/views/HomeWidgets.h"
#include "platform/widgets/View.h"

namespace corvane::widget {

// What stands in a slot of the bundle whose widget needs a newer system: a widget with no
// family, so it is never offered or placed. Its entry view shows nothing.
struct CorvaneLockScreenEmptyHomeWidgetEntryView {
  SimpleEntry entry;
  CorvaneWidgetData data;
  widgets::View body() const;
  operator widgets::View() const;  // NOLINT(google-explicit-constructor)
};

struct CorvaneLockScreenEmptyHomeWidget {
  std::string kind = "CorvaneLockScreenEmptyHomeWidget";
  HomeWidgetConfiguration body() const;
};

}  // namespace corvane::widget
