#pragma once

#include <memory>
#include <string>

#include "CorvaneHomeWidgetExtension/timeline/DynamicConfigurationIntent.h"
#include "CorvaneHomeWidgetExtension/timeline/GlobalConfig.h"
#include "CorvaneHomeWidgetExtension/timeline/Provider.h"
#include "CorvaneHomeWidgetExtension/timeline/SampleWidgetData.h"
#include "CorvaneHomeWidgetExtension/timeline/SimpleEntry.h"
#include "platform/widgets/Environment.h"
#include "platform/widgets/View.h"
#include "platform/widgets/WidgetConfiguration.h"

namespace corvane::widget {

using HomeWidgetConfiguration =
    widgets::IntentConfiguration<SimpleEntry, DynamicConfigurationIntent>;

// The entry views of the three home widgets. Each shows the record of its entry (never its
// own `data`, which is the sample record) in the frame all three share: a row of the widget's
// main column and the medium column, padded, in white over "color_blue". They convert to a
// view the inspector finds by the type's name.
struct CorvaneWatchHomeWidgetEntryView {
  SimpleEntry entry;
  CorvaneWidgetData data;
  widgets::View body() const;
  operator widgets::View() const;  // NOLINT(google-explicit-constructor)
};

struct CorvaneSimpleHomeWidgetEntryView {
  SimpleEntry entry;
  CorvaneWidgetData data;
  widgets::View body() const;
  operator widgets::View() const;  // NOLINT(google-explicit-constructor)
};

struct CorvaneHomeWidgetEntryView {
  SimpleEntry entry;
  CorvaneWidgetData data;
  widgets::View body() const;
  operator widgets::View() const;  // NOLINT(google-explicit-constructor)
};

// An entry view of type V for `entry`: V{entry, sampleWidgetData()}. Every home entry view
// (and the placeholder widget's) is made this way.
template <class EntryView>
EntryView makeHomeEntryView(const SimpleEntry& entry) {
  return EntryView{entry, sampleWidgetData()};
}

// The configuration of a widget of `kind` whose entries EntryView draws: a new Provider, the
// entry views made by makeHomeEntryView, then the home widgets' shared display name and
// description. The caller adds the families.
template <class EntryView>
HomeWidgetConfiguration homeEntryConfiguration(const std::string& kind) {
  return HomeWidgetConfiguration(kind, std::string(DynamicConfigurationIntent::kClassName),
                                 std::make_shared<Provider>(),
                                 [](const SimpleEntry& entry) -> widgets::View {
                                   return makeHomeEntryView<EntryView>(entry);
                                 })
      .configurationDisplayName(GlobalConfig::widgetDisplayName())
      .description(GlobalConfig::widgetDescription());
}

// The frame of the home entry views around `mainColumn` (see above): before 17.0 a
// "color_blue" layer and background, from 17.0 a clear layer over the container background.
widgets::View homeWidgetFrame(const widgets::View& mainColumn, const CorvaneWidgetData& data);

// The three home-screen widgets: small and medium, configured by a saved place, each
// showing the same reading in its own arrangement. The kind is the widget's identity among
// placed widgets and never changes.
struct CorvaneWatchHomeWidget {
  std::string kind = "CorvaneWatchHomeWidget";
  HomeWidgetConfiguration body() const;
};

struct CorvaneSimpleHomeWidget {
  std::string kind = "CorvaneSimpleHomeWidget";
  HomeWidgetConfiguration body() const;
};

struct CorvaneHomeWidget {
  std::string kind = "CorvaneHomeWidget";
  HomeWidgetConfiguration body() const;
};

}  // namespace corvane::widget
