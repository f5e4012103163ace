#pragma once

#include <memory>
#include <string>

#include "CorvaneHomeWidgetExtension/lock/LockScreenFrame.h"
#include "CorvaneHomeWidgetExtension/timeline/SampleWidgetData.h"
#include "CorvaneHomeWidgetExtension/timeline/SimpleEntry.h"
#include "CorvaneHomeWidgetExtension/views/HomeWidgets.h"
#include "platform/widgets/Layouts.h"
#include "platform/widgets/View.h"
#include "platform/widgets/WidgetFamily.h"

namespace corvane::widget {

// The ten lock-screen accessory widgets: one frame (an intent configuration over the shared
// provider, circular, rectangular and inline, the clear background) and ten faces, each in its
// own arrangement of the same reading. What differs between them lives in tables in
// LockScreenWidgets.cpp; the types below only give each its number.

// "CorvaneLockScreen<number>HomeWidget", the kind placed widgets are kept under.
std::string lockScreenKind(int number);

// The configuration of widget `number`: its kind, the configuration intent, a new Provider,
// the entry views made from each entry, the localised name and description of its number, and
// the three accessory families (circular, rectangular, inline).
HomeWidgetConfiguration lockScreenConfiguration(int number);

// The entry view of widget `Number`: its family and rendering mode are the environment's when
// it is drawn; it shows the record of its entry, never its own `data` (the sample record). The
// rendering mode is kept but no face depends on it: the host's rendering (full colour,
// accented, vibrant) applies to whatever the face draws.
template <int Number>
struct CorvaneLockScreenHomeWidgetEntryView {
  widgets::WidgetFamily _family = widgets::WidgetFamily::systemSmall;
  widgets::WidgetRenderingMode _renderingMode = widgets::WidgetRenderingMode::fullColor;
  SimpleEntry entry;
  CorvaneWidgetData data;

  widgets::View body() const { return lockScreenFace(Number, _family, entry.data); }

  // The view the inspector finds as "CorvaneLockScreen<Number>HomeWidgetEntryView".
  operator widgets::View() const {  // NOLINT(google-explicit-constructor)
    return widgets::CustomView(lockScreenKind(Number) + "EntryView",
                               [view = *this](const widgets::Environment& environment) {
                                 auto bound = view;
                                 bound._family = environment.widgetFamily;
                                 bound._renderingMode = environment.widgetRenderingMode;
                                 return bound.body();
                               });
  }
};

// An entry view of any of the ten for `entry`, with the sample record as its own data.
template <class EntryView>
EntryView makeLockScreenEntryView(const SimpleEntry& entry) {
  EntryView view;
  view.entry = entry;
  view.data = sampleWidgetData();
  return view;
}

template <int Number>
struct CorvaneLockScreenHomeWidget {
  static_assert(Number >= 1 && Number <= 10);
  std::string kind = lockScreenKind(Number);
  HomeWidgetConfiguration body() const { return lockScreenConfiguration(Number); }
};

using CorvaneLockScreen1HomeWidget = CorvaneLockScreenHomeWidget<1>;
using CorvaneLockScreen2HomeWidget = CorvaneLockScreenHomeWidget<2>;
using CorvaneLockScreen3HomeWidget = CorvaneLockScreenHomeWidget<3>;
using CorvaneLockScreen4HomeWidget = CorvaneLockScreenHomeWidget<4>;
using CorvaneLockScreen5HomeWidget = CorvaneLockScreenHomeWidget<5>;
using CorvaneLockScreen6HomeWidget = CorvaneLockScreenHomeWidget<6>;
using CorvaneLockScreen7HomeWidget = CorvaneLockScreenHomeWidget<7>;
using CorvaneLockScreen8HomeWidget = CorvaneLockScreenHomeWidget<8>;
using CorvaneLockScreen9HomeWidget = CorvaneLockScreenHomeWidget<9>;
using CorvaneLockScreen10HomeWidget = CorvaneLockScreenHomeWidget<10>;

}  // namespace corvane::widget
