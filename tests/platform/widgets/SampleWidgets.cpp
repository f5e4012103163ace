/*
 * Builds sample widget trees from a `Reading`. Private helpers compose the home widget's two
 * columns, and the exported functions wrap them for the home screen, lock-screen accessories, and
 * the live activity's card and island. Each tree is a value built from constructors and chained
 * modifiers. The parts that depend on the environment are deferred into `EnvironmentReader` or
 * `CustomView` closures, which capture the `Reading` by value so they outlive the call. The blue
 * shared by the home widget, card and island is looked up by name in the colour bundle each time.
 */
#include "tests/platform/widgets/SampleWidgets.h"

#include "platform/widgets/Gauge.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/IntegerConversion.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Layouts.h"
#include "platform/widgets/NamedColor.h"
#include "platform/widgets/Text.h"

namespace corvane::widgets::samples {

namespace {

Font minecraft(double size) {
  return Font::custom("Minecraft", size);
}
Font pixelPlay(double size) {
  return Font::custom("PixelPlay", size);
}

// Only a unit of exactly "imperial" picks the Fahrenheit picture; any other string, "metric"
// included, gives Celsius.
View unitImage(const Reading& r, double side) {
  return Image(r.unit == "imperial" ? "031-fahrenheit" : "031-celsius")
      .resizable()
      .renderingMode(ImageRenderingMode::template_)
      .frame(side, side);
}

View watchColumn(const Reading& r) {
  View location = HStack({
      Image(r.icon).resizable().frame(28, 28),
      Spacer(),
      Text(r.location)
          .font(minecraft(15))
          .multilineTextAlignment(TextAlignment::trailing)
          .frame(FlexibleFrame{.maxWidth = 90, .maxHeight = 40, .alignment = Alignment::trailing}),
  });
  // The negative paddings pull the 80-point number up by 25 points and draw the whole row in by 5
  // points above and below, tightening it against the rows around it.
  View temperature = HStack(VerticalAlignment::top,
                            {
                                Spacer(),
                                Text(r.temperature)
                                    .font(pixelPlay(80))
                                    .multilineTextAlignment(TextAlignment::center)
                                    .padding(Edges::top, -25),
                                unitImage(r, 16),
                            })
                         .padding(Edges::vertical, -5);
  View feelsLike = HStack({
      Image("duck").resizable().frame(16, 16),
      Text(r.feelsLike).font(minecraft(15)),
      Spacer(),
      Image("031-thermometer-2").resizable().frame(16, 16),
      Text(r.range).font(minecraft(15)).multilineTextAlignment(TextAlignment::trailing),
  });
  return VStack({location, temperature, feelsLike});
}

View mediumColumn(const Reading& r) {
  // The column exists only in `systemMedium`; in every other family the closure yields
  // `EmptyView`, so the same row serves the small widget with just the watch column. Capturing `r`
  // by value keeps the texts after the caller's `Reading` is gone.
  return CustomView("HomeWidgetMediumView", [r](const Environment& environment) -> View {
    if (environment.widgetFamily != WidgetFamily::systemMedium) return EmptyView();
    auto row = [](const char* image, const std::string& text) {
      return HStack(
          {Image(image).resizable().frame(16, 16), Text(text).font(minecraft(15)), Spacer()});
    };
    // The spacers before, between and after the three rows spread them evenly over the column's
    // height.
    return Group({Spacer(40), VStack({Spacer(), row("031-humidity", r.humidity), Spacer(),
                                      row("031-umbrella", r.rain), Spacer(),
                                      row("031-wind", r.wind), Spacer()})});
  });
}

// Both columns go side by side with default padding; `mediumColumn` adds nothing outside the
// medium family.
View row(const Reading& r) {
  return LazyHStack({watchColumn(r), mediumColumn(r)}).padding();
}

}  // namespace

View homeWidget(const Reading& reading) {
  return EnvironmentReader([reading](const Environment& environment) -> View {
    // From 17.0.0 the ZStack's colour layer is clear, and blue becomes the container background
    // only when the host shows one (clear otherwise). Below 17.0.0, for example at 16.1, blue is
    // both the ZStack's bottom layer and the stack's background.
    const bool modern = environment.osVersion >= OSVersion{17, 0, 0};
    const ui::Color blue = NamedColor::named("color_blue");
    View stack = ZStack({modern ? ui::Color::clear() : blue, row(reading)});
    View backed = modern
                      ? stack.containerBackground(
                            environment.showsWidgetContainerBackground ? blue : ui::Color::clear())
                      : stack.background(blue);
    // White set on the outer Group is inherited by every text underneath that has no colour of its
    // own.
    return Group({backed}).foregroundColor(ui::Color::white());
  });
}

View circularGauge(double value, double lower, double upper, const std::string& centre,
                   bool endLabels) {
  GaugeLabels labels;
  labels.currentValueLabel = Text(centre).font(pixelPlay(30)).padding(Edges::top, -5);
  // With end labels, each bound is turned by `saturatingTruncation` into the integer that "%lld"
  // takes, in 8-point type. Without them, the cloudy picture fills the plain label slot instead.
  if (endLabels) {
    labels.minimumValueLabel =
        Text::localized("%lld", saturatingTruncation(lower)).font(pixelPlay(8));
    labels.maximumValueLabel =
        Text::localized("%lld", saturatingTruncation(upper)).font(pixelPlay(8));
  } else {
    labels.label = Image("031-cloudy-2").resizable().frame(13, 13);
  }
  return Gauge(value, lower, upper, labels)
      .gaugeStyle(GaugeStyle::accessoryCircular)
      .containerBackground(ui::Color::clear());
}

View circularBadge(const Reading& r) {
  return ZStack({AccessoryWidgetBackground(),
                 VStack({Image::systemName(r.symbol), Text(r.temperature).font(Font::title())})});
}

View rectangularFace(const Reading& r) {
  // Only the phrase is marked accentable, and the location is drawn at 60% opacity. The infinite
  // maximum width with leading alignment pins the stack to the left edge.
  return VStack(HorizontalAlignment::leading,
                {HStack({Image::systemName(r.symbol), Text(r.temperature + "°")}),
                 Text(r.phrase).font(Font::headline()).widgetAccentable(),
                 Text(r.location).opacity(0.6)})
      .frame(FlexibleFrame{.maxWidth = infinity, .alignment = Alignment::leading});
}

View inlineFace(const Reading& r) {
  // The "40%" is fixed text appended to the phrase; it is not taken from the `Reading`.
  return HStack({Image::systemName("umbrella.percent.fill"), Text(r.phrase + " 40%")});
}

View activityCard(const Reading& r) {
  // Unlike `homeWidget`, this reads no environment: the blue is always the ZStack's bottom layer.
  return Group({ZStack({NamedColor::named("color_blue"), row(r)})})
      .foregroundColor(ui::Color::white());
}

DynamicIsland activityIsland(const Reading& r) {
  // The lambdas capture `r` by reference and are only called before this function returns, once
  // with the larger expanded sizes and once with the 14-point sizes.
  auto phrase = [&](double size, double icon) {
    return Label(Text(r.phrase).font(minecraft(size)), Image(r.icon).resizable().frame(icon, icon));
  };
  auto temperature = [&](double size, double unit) {
    return HStack({Text(r.temperature).font(minecraft(size)), unitImage(r, unit)});
  };
  std::vector<DynamicIslandExpandedRegion> regions = {
      {DynamicIslandRegionPosition::leading, 0, phrase(24, 18)},
      {DynamicIslandRegionPosition::trailing, 0, temperature(24, 8).padding(Edges::trailing, 16)},
      {DynamicIslandRegionPosition::center, 0, EmptyView()},
      {DynamicIslandRegionPosition::bottom, 0,
       HStack({Text(r.location)
                   .font(minecraft(15))
                   .frame(FlexibleFrame{
                       .maxWidth = 90, .maxHeight = 40, .alignment = Alignment::leading}),
               Spacer(), Text(r.feelsLike + "  " + r.range).font(minecraft(15))})},
  };
  // After the regions come three small views: a 14-point phrase label and two identical 14-point
  // temperatures. The keyline takes the bundle blue.
  return DynamicIsland(regions, phrase(14, 13), temperature(14, 6), temperature(14, 6))
      .keylineTint(NamedColor::named("color_blue"));
}

}  // namespace corvane::widgets::samples
