/*
 * Assembles the bundle body: the three home widgets first, then three lists of version-gated
 * slots, then the live activity. Each widget comes from a maker function that builds its type and
 * erases the type of its body. Below the lock-screen version a gated slot turns into the empty
 * placeholder instead. The live activity goes into the activities list rather than the widgets
 * list, and only when its own version check passes.
 */
#include "CorvaneHomeWidgetExtension/CorvaneHomeWidgetBundle.h"

#include <memory>
#include <span>
#include <string_view>

#include "CorvaneHomeWidgetExtension/charts/ChartWidgets.h"
#include "CorvaneHomeWidgetExtension/liveactivity/CorvaneLiveActivityWidget.h"
#include "CorvaneHomeWidgetExtension/lock/LockScreenWidgets.h"
#include "CorvaneHomeWidgetExtension/views/HomeWidgets.h"
#include "CorvaneHomeWidgetExtension/views/LockScreenEmptyHomeWidget.h"

namespace corvane::widget {

using widgets::AnyActivityWidget;
using widgets::AnyWidget;
using widgets::OSVersion;

namespace {

using WidgetMaker = std::shared_ptr<const AnyWidget> (*)();
using ActivityMaker = std::shared_ptr<const AnyActivityWidget> (*)();

// Default-constructs the widget and erases the type of its body, so that widgets of different
// types share one vector.
template <class Widget>
std::shared_ptr<const AnyWidget> make() {
  return widgets::eraseWidget(Widget().body());
}

// A slot that needs a newer system: the kind it holds from `available` on, and the maker of
// that widget. A slot whose widget is not built into the extension yet has no maker: it holds
// the placeholder below its version and nothing from it on.
struct GatedSlot {
  // The slot's widget kind; addGated reads only `make`, never this.
  std::string_view kind;
  WidgetMaker make;
};

// Lock-screen widgets and both kinds of chart all use this one version gate.
constexpr OSVersion kLockScreenAndCharts{16, 0, 0};
constexpr OSVersion kLiveActivityVersion{16, 1, 0};

constexpr WidgetMaker kHomeWidgets[] = {
    &make<CorvaneWatchHomeWidget>,
    &make<CorvaneSimpleHomeWidget>,
    &make<CorvaneHomeWidget>,
};

constexpr GatedSlot kChartSlots[] = {
    {"CorvaneWatchHomeWidgetSwiftChartsWidget1", &make<CorvaneWatchHomeWidgetSwiftChartsWidget1>},
    {"CorvaneWatchHomeWidgetSwiftChartsWidget2", &make<CorvaneWatchHomeWidgetSwiftChartsWidget2>},
};

constexpr GatedSlot kLockScreenChartSlots[] = {
    {"CorvaneLockScreenCharts1HomeWidget", &make<CorvaneLockScreenCharts1HomeWidget>},
    {"CorvaneLockScreenCharts2HomeWidget", &make<CorvaneLockScreenCharts2HomeWidget>},
};

constexpr GatedSlot kLockScreenSlots[] = {
    {"CorvaneLockScreen1HomeWidget", &make<CorvaneLockScreen1HomeWidget>},
    {"CorvaneLockScreen2HomeWidget", &make<CorvaneLockScreen2HomeWidget>},
    {"CorvaneLockScreen3HomeWidget", &make<CorvaneLockScreen3HomeWidget>},
    {"CorvaneLockScreen4HomeWidget", &make<CorvaneLockScreen4HomeWidget>},
    {"CorvaneLockScreen5HomeWidget", &make<CorvaneLockScreen5HomeWidget>},
    {"CorvaneLockScreen6HomeWidget", &make<CorvaneLockScreen6HomeWidget>},
    {"CorvaneLockScreen7HomeWidget", &make<CorvaneLockScreen7HomeWidget>},
    {"CorvaneLockScreen8HomeWidget", &make<CorvaneLockScreen8HomeWidget>},
    {"CorvaneLockScreen9HomeWidget", &make<CorvaneLockScreen9HomeWidget>},
    {"CorvaneLockScreen10HomeWidget", &make<CorvaneLockScreen10HomeWidget>},
};

std::shared_ptr<const AnyActivityWidget> makeLiveActivityWidget() {
  return widgets::eraseActivityWidget(CorvaneLiveActivityWidget().body());
}

// The live activity goes through a function pointer like the other makers, but no placeholder is
// kept for it.
constexpr ActivityMaker kLiveActivityWidget = &makeLiveActivityWidget;

// Fills each slot by the version rule, tested anew for every body.
void addGated(std::span<const GatedSlot> slots, std::vector<std::shared_ptr<const AnyWidget>>& to) {
  // Checked once per call, so all slots of one list agree; each list's call checks again.
  const bool available = widgets::isAvailable(kLockScreenAndCharts);
  for (const GatedSlot& slot : slots) {
    // Below the version every slot, with or without a maker, adds one placeholder, so the number
    // of widgets equals the number of slots.
    if (!available) {
      to.push_back(make<CorvaneLockScreenEmptyHomeWidget>());
    } else if (slot.make) {
      to.push_back(slot.make());
    }
  }
}

}  // namespace

widgets::WidgetBundleBody CorvaneHomeWidgetBundle::body() const {
  widgets::WidgetBundleBody body;
  // The order of these calls sets the gallery order that the header describes.
  for (WidgetMaker home : kHomeWidgets) body.widgets.push_back(home());
  addGated(kChartSlots, body.widgets);
  addGated(kLockScreenChartSlots, body.widgets);
  addGated(kLockScreenSlots, body.widgets);
  // Unlike the gated lists, nothing is added below this version.
  if (widgets::isAvailable(kLiveActivityVersion)) {
    body.activities.push_back(kLiveActivityWidget());
  }
  return body;
}

}  // namespace corvane::widget
