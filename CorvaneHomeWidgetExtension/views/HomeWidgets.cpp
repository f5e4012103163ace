/*
 * Builds the three home widgets. Each widget's body makes an intent configuration whose entry
 * views draw their entry's record. Each entry view hands its own main column to homeWidgetFrame,
 * which adds the medium column beside it and a background chosen from the environment's system
 * version. The conversions to View wrap each entry view under its type's name for the inspector.
 */
#include "CorvaneHomeWidgetExtension/views/HomeWidgets.h"

#include "CorvaneHomeWidgetExtension/views/HomeWidgetSubviews.h"
#include "CorvaneHomeWidgetExtension/views/NamedView.h"
#include "CorvaneHomeWidgetExtension/views/WidgetBackground.h"
#include "platform/widgets/Layouts.h"
#include "platform/widgets/NamedColor.h"

namespace corvane::widget {

using widgets::Edges;
using widgets::Environment;
using widgets::HorizontalAlignment;
using widgets::VerticalAlignment;
using widgets::View;
using widgets::WidgetFamily;

namespace {

// The named colour behind every home widget: the bottom layer before 17.0, and the colour handed
// to widgetBackground at every version.
constexpr const char* kBackgroundColor = "color_blue";

// Every home widget offers only small and medium. HomeWidgetMediumView reads the family itself, so
// the same frame serves both.
template <class EntryView>
HomeWidgetConfiguration homeWidgetConfiguration(const std::string& kind) {
  return homeEntryConfiguration<EntryView>(kind).supportedFamilies(
      {WidgetFamily::systemSmall, WidgetFamily::systemMedium});
}

}  // namespace

View homeWidgetFrame(const View& mainColumn, const CorvaneWidgetData& data) {
  // The environment is read when the view is drawn, so the layer can follow the system version;
  // mainColumn and data are captured by copy.
  return widgets::EnvironmentReader([mainColumn, data](const Environment& environment) -> View {
    const ui::Color blue = widgets::NamedColor::named(kBackgroundColor);
    // From 17.0 the host paints the container background, so this layer is clear; before, the blue
    // layer under the row fills the stack.
    const View layer =
        drawsContainerBackground(environment) ? View(ui::Color::clear()) : View(blue);
    // The medium column follows the main column in one row. In small it takes no space, so the
    // main column has the row to itself; the default padding insets both.
    const View row =
        widgets::LazyHStack(VerticalAlignment::center, {mainColumn, HomeWidgetMediumView{data}})
            .padding();
    const View stack = widgets::ZStack({layer, row});
    // White becomes the foreground for all content within, and widgetBackground picks a plain or
    // container background from the same environment.
    return widgets::Group({widgetBackground(stack, blue)}).foregroundColor(ui::Color::white());
  });
}

View CorvaneWatchHomeWidgetEntryView::body() const {
  const CorvaneWidgetData& d = entry.data;
  return homeWidgetFrame(
      widgets::VStack(HorizontalAlignment::center,
                      {HomeWidgetWatchLocationView{d}, HomeWidgetWatchTemperatureView{d},
                       HomeWidgetWatchFeellikeView{d}}),
      d);
}

View CorvaneSimpleHomeWidgetEntryView::body() const {
  const CorvaneWidgetData& d = entry.data;
  return homeWidgetFrame(HomeWidgetSimpleTemperatureView{d}, d);
}

View CorvaneHomeWidgetEntryView::body() const {
  const CorvaneWidgetData& d = entry.data;
  // The spacer pushes the location row to the bottom, and the top padding of -10 draws it 10
  // points closer to what is above.
  return homeWidgetFrame(
      widgets::VStack(HorizontalAlignment::center,
                      {HomeWidgetTemperatureView{d}, widgets::Spacer(),
                       View(HomeWidgetLocationView{d}).padding(Edges::top, -10)}),
      d);
}

// Each string is its type's own name, which is how the inspector finds the view; renaming a type
// means renaming its string too.
CorvaneWatchHomeWidgetEntryView::operator View() const {
  return namedView("CorvaneWatchHomeWidgetEntryView", *this);
}
CorvaneSimpleHomeWidgetEntryView::operator View() const {
  return namedView("CorvaneSimpleHomeWidgetEntryView", *this);
}
CorvaneHomeWidgetEntryView::operator View() const {
  return namedView("CorvaneHomeWidgetEntryView", *this);
}

// The kind picks which entry view draws the entries; provider, display name and description are
// the same for all three.
HomeWidgetConfiguration CorvaneWatchHomeWidget::body() const {
  return homeWidgetConfiguration<CorvaneWatchHomeWidgetEntryView>(kind);
}

HomeWidgetConfiguration CorvaneSimpleHomeWidget::body() const {
  return homeWidgetConfiguration<CorvaneSimpleHomeWidgetEntryView>(kind);
}

HomeWidgetConfiguration CorvaneHomeWidget::body() const {
  return homeWidgetConfiguration<CorvaneHomeWidgetEntryView>(kind);
}

}  // namespace corvane::widget
