#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "home/PlacedWidgetStore.h"
#include "platform/extensions/WidgetWire.h"
#include "platform/ui/Geometry.h"

namespace corvane::home {

// Where the lock screen's parts go on the 390 × 844 point phone, in points.
struct LockScreenMetrics {
  static constexpr double kScreenWidth = 390;
  static constexpr double kScreenHeight = 844;
  // The Dynamic Island's strip at the top (its compact form; expanded it grows downwards).
  static constexpr double kIslandTop = 11;
  static constexpr double kInlineTop = 62;
  // The date lies below the expanded island as the live activity draws it, which covers the
  // inline widget above.
  static constexpr double kDateTop = 100;
  static constexpr double kDateHeight = 22;
  static constexpr double kClockTop = 124;
  static constexpr double kClockHeight = 104;
  static constexpr double kAccessoriesTop = 244;
  static constexpr double kAccessoryGap = 12;
  static constexpr double kRowGap = 12;
  static constexpr double kSideMargin = 24;
  static constexpr double kCardGap = 24;  // between the last row and the live activity's card
};

// The lock screen's placed widgets laid out: the inline one above the clock (the first inline
// widget; any further one is left out, the lock screen has one line for it), the circular and
// rectangular ones in rows below the clock, in order, each row centred, a row full when the
// next widget no longer fits between the side margins. Home-screen families have no place
// here. `cardTop` is where the live activity's card goes. Pure.
struct LockScreenLayout {
  std::optional<std::pair<std::string, ui::Rect>> inlineWidget;
  std::vector<std::pair<std::string, ui::Rect>> accessories;
  double cardTop = 0;
};
LockScreenLayout layoutLockScreen(const std::vector<PlacedWidget>& widgets);

// The lock screen's first widgets from a bundle: one of each widget that offers an accessory
// family, in bundle order. The first that offers the inline family goes above the clock;
// the others take, in turn, rectangular, circular, circular (two round ones beside each wide
// one fill a row), each in the first family of its own list when it lacks that one; a widget
// with a single accessory family takes it without a turn. Pure.
std::vector<std::pair<std::string, widgets::WidgetFamily>> lockScreenFirstWidgets(
    const extensions::WidgetBundleDescription& bundle);

}  // namespace corvane::home
