/*
 * Turns the state of a live activity into its views: widgetData copies the state into the home
 * widgets' record, and the card and each island region are then built from that record copy. The
 * card reads the environment to choose its back layer and stacks the watch subviews over it in
 * white. The island puts the phrase with its icon at the leading side and the pixel-font
 * temperature with its unit sign at the trailing side, in both expanded and compact forms.
 * CorvaneLiveActivityWidget joins card and island under the attributes' type name.
 */
#include "CorvaneHomeWidgetExtension/liveactivity/CorvaneLiveActivityWidget.h"

#include <string>

#include "CorvaneHomeWidgetExtension/timeline/GlobalConfig.h"
#include "CorvaneHomeWidgetExtension/views/HomeWidgetSubviews.h"
#include "CorvaneHomeWidgetExtension/views/NamedView.h"
#include "CorvaneHomeWidgetExtension/views/WidgetBackground.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Layouts.h"
#include "platform/widgets/NamedColor.h"
#include "platform/widgets/Text.h"

namespace corvane::widget {

using widgets::Alignment;
using widgets::DynamicIsland;
using widgets::DynamicIslandExpandedRegion;
using widgets::DynamicIslandRegionPosition;
using widgets::Edges;
using widgets::Environment;
using widgets::FlexibleFrame;
using widgets::Font;
using widgets::HorizontalAlignment;
using widgets::HStack;
using widgets::Text;
using widgets::TextAlignment;
using widgets::VerticalAlignment;
using widgets::View;

namespace {

// One named colour serves both as the card's back layer and as the island's keyline tint.
constexpr const char* kBlue = "color_blue";
// How far the unit sign is pulled towards the temperature. Its picture is drawn a point a pixel,
// larger than the 6 or 8 points asked, so the pull that suits a sign of that size would lay it
// over the last digit; this much leaves a few points between them.
constexpr double kUnitPull = -4;

// The pixel font named in GlobalConfig, at `size`; the temperature digits use it at 14 in the
// compact view and at 24 in the expanded one.
Font minecraft(double size) {
  return Font::custom(std::string(GlobalConfig::pixelFontName), size);
}

View leadingText(const std::string& shown, Font font) {
  return Text(shown).font(std::move(font)).multilineTextAlignment(TextAlignment::leading);
}

// Phrase in its script font beside the weather icon.
View phraseLabel(const CorvaneWidgetData& d, double textSize, double iconSide) {
  return widgets::Label(Text(d.weatherPhrase).font(scriptFont(d.weatherPhrase, textSize)),
                        picture(d.icon, iconSide));
}

// The compact temperature: 14-point digits, then a 6-point unit sign lifted 10 points so it sits
// at the top of the digits. The island uses this view twice, for compact trailing and for minimal.
View compactTrailing(const CorvaneWidgetData& d) {
  return HStack(
      VerticalAlignment::center,
      {HStack(VerticalAlignment::center, {leadingText(d.temperature, minecraft(14))}),
       HStack(VerticalAlignment::center,
              {unitImage(d, 6).padding(Edges::top, -10).padding(Edges::leading, kUnitPull)})});
}

}  // namespace

// Aggregate initialisation by position: each value lands in the record's field at the same place
// in its declaration order, so a field added to or moved in either type must be matched here.
CorvaneWidgetData widgetData(const ActivityAttributes::ContentState& s) {
  return CorvaneWidgetData{s.latitude,
                           s.longitude,
                           s.temperatureUint,
                           s.location,
                           s.temperature,
                           s.humidity,
                           s.rain,
                           s.temperatureRange,
                           s.wind,
                           s.aqi,
                           s.city,
                           s.icon,
                           s.iconSFSymbols,
                           s.feellike,
                           s.tempMax,
                           s.tempMin,
                           s.weatherPhrase,
                           s.uv,
                           s.rainPop};
}

View LockScreenLiveActivityView::body() const {
  // The record is captured by value, so the environment closure holds its own copy of the state's
  // texts.
  const CorvaneWidgetData d = widgetData(context.state);
  return widgets::EnvironmentReader([d](const Environment& environment) -> View {
    // The layer is clear wherever widgetBackgroundShown reports no container background; otherwise
    // it is the blue.
    const ui::Color layer =
        widgetBackgroundShown(environment) ? widgets::NamedColor::named(kBlue) : ui::Color::clear();
    const View row =
        widgets::LazyHStack(
            VerticalAlignment::center,
            {widgets::VStack(HorizontalAlignment::center,
                             {HomeWidgetWatchLocationView{d}, HomeWidgetWatchTemperatureView{d},
                              HomeWidgetWatchFeellikeView{d}}),
             HomeWidgetMediumView{d}})
            .padding();
    // The ZStack draws the layer behind the row. The white foreground applies to every text in
    // both.
    return widgets::Group({widgets::ZStack(Alignment::center, {View(layer), row})})
        .foregroundColor(ui::Color::white());
  });
}

LockScreenLiveActivityView::operator View() const {
  return namedView("LockScreenLiveActivityView", *this);
}

DynamicIsland corvaneDynamicIsland(const ActivityContext& context) {
  const CorvaneWidgetData d = widgetData(context.state);
  // Expanded leading: a 24-point phrase with an 18-point icon. The compact leading label uses 14
  // and 13.
  const View leading = phraseLabel(d, 24, 18);
  // The same shape as the compact form at larger sizes: the 8-point sign is lifted 16 points and
  // pulled 4 points towards the digits, and the whole row is kept 16 points from the trailing
  // edge.
  const View trailing =
      HStack(VerticalAlignment::center,
             {leadingText(d.temperature, minecraft(24)),
              unitImage(d, 8).padding(Edges::top, -16).padding(Edges::leading, kUnitPull)})
          .padding(Edges::trailing, 16);
  // The Spacer pushes place and feels-like to opposite ends. Each is capped at 40 points high, and
  // at 90 and 160 points wide, so a long place name wraps or is cut rather than crowding the row.
  const View bottom = HStack(
      VerticalAlignment::center,
      {leadingText(d.location, scriptFont(d.location, 15))
           .frame(FlexibleFrame{.maxWidth = 90, .maxHeight = 40, .alignment = Alignment::leading})
           .padding(Edges::leading, 4),
       widgets::Spacer(),
       View(HomeWidgetWatchFeellikeView{d})
           .frame(FlexibleFrame{.maxWidth = 160, .maxHeight = 40, .alignment = Alignment::leading})
           .padding(Edges::trailing, 4)});
  // All four expanded regions have priority 0, with an empty centre. The compact trailing view is
  // passed twice, the second time as the minimal view.
  return DynamicIsland(
             {
                 DynamicIslandExpandedRegion{DynamicIslandRegionPosition::leading, 0, leading},
                 DynamicIslandExpandedRegion{DynamicIslandRegionPosition::trailing, 0, trailing},
                 DynamicIslandExpandedRegion{DynamicIslandRegionPosition::center, 0, View()},
                 DynamicIslandExpandedRegion{DynamicIslandRegionPosition::bottom, 0, bottom},
             },
             phraseLabel(d, 14, 13), compactTrailing(d), compactTrailing(d))
      .keylineTint(widgets::NamedColor::named(kBlue));
}

widgets::ActivityConfiguration<ActivityAttributes> CorvaneLiveActivityWidget::body() const {
  return widgets::ActivityConfiguration<ActivityAttributes>(
      kAttributesType,
      [](const ActivityContext& context) -> View { return LockScreenLiveActivityView{context}; },
      &corvaneDynamicIsland);
}

}  // namespace corvane::widget
