#pragma once

#include "platform/widgets/WidgetBundle.h"

namespace corvane::widget {

// The extension's list of widgets, in the order the gallery shows them, for the system
// version it runs on (widgets::OSVersion::current()):
//
//   1. home and chart: the Watch, Simple and Home widgets, then the hourly and daily charts
//   2. lock-screen charts: hourly, daily
//   3. lock screen: widgets 1 to 10
//   4. the live activity
//
// Every slot after the three home widgets needs 16.0; below it the slot holds the
// placeholder CorvaneLockScreenEmptyHomeWidget, which offers no family (so a kind may come
// several times). The live activity needs 16.1 and leaves no placeholder. Main thread.
class CorvaneHomeWidgetBundle final : public widgets::WidgetBundle {
 public:
  widgets::WidgetBundleBody body() const override;
};

}  // namespace corvane::widget
