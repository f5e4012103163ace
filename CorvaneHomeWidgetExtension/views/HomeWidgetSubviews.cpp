#include "CorvaneHomeWidgetExtension/views/HomeWidgetSubviews.h"

#include "CorvaneHomeWidgetExtension/timeline/GlobalConfig.h"
#include "CorvaneHomeWidgetExtension/timeline/PublicFunction.h"
#include "CorvaneHomeWidgetExtension/views/NamedView.h"
#include "platform/ui/Image.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/LayoutMetrics.h"
#include "platform/widgets/Layouts.h"
#include "platform/widgets/Text.h"

namespace corvane::widget {

using widgets::Alignment;
using widgets::Edges;
using widgets::Environment;
using widgets::FlexibleFrame;
using widgets::Font;
using widgets::HorizontalAlignment;
using widgets::HStack;
using widgets::Image;
using widgets::Spacer;
using widgets::Text;
using widgets::TextAlignment;
using widgets::VerticalAlignment;
using widgets::View;
using widgets::VStack;

namespace {

constexpr double kSmallTextSize = 15;
constexpr double kNarrowGap = 2;
constexpr double kGapBeforeMinus = 6;
// How much lower the watch face's large digits sit than their line's pull-up would put them.
constexpr double kWatchDigitsDrop = 13;

Font pixelFont(double size) {
  return Font::custom(std::string(GlobalConfig::pixelFontName), size);
}

View text(const std::string& shown, Font font, TextAlignment alignment) {
  return Text(shown).font(std::move(font)).multilineTextAlignment(alignment);
}

// Icon and temperature, side by side in whatever holds them.
std::vector<View> iconAndTemperature(const CorvaneWidgetData& data) {
  return {picture(data.icon, 46), text(data.temperature, numberFont(70), TextAlignment::center)};
}

// The location in at most 90 × 40 points, lined up on one side.
View location(const CorvaneWidgetData& data, TextAlignment textAlignment, Alignment alignment) {
  return text(data.location, scriptFont(data.location, kSmallTextSize), textAlignment)
      .frame(FlexibleFrame{.maxWidth = 90, .maxHeight = 40, .alignment = alignment});
}

View detailRow(const char* image, const std::string& shown) {
  return HStack({picture(image, 16), text(shown, pixelFont(kSmallTextSize), TextAlignment::leading),
                 Spacer()});
}

}  // namespace

View picture(const std::string& name, double side) {
  const double drawn = widgets::pictureSide(side);
  return Image(name).resizable().frame(drawn, drawn);
}

Font numberFont(double size) {
  return Font::custom(std::string(GlobalConfig::pixelNumberFontName), size);
}

Font scriptFont(std::string_view shown, double size) {
  return PublicFunction::containsChinese(shown)
             ? Font::custom(std::string(GlobalConfig::cjkPixelFontName), size)
             : pixelFont(size);
}

std::string_view unitImageName(std::string_view temperatureUint) {
  return temperatureUint == "imperial" ? "031-fahrenheit" : "031-celsius";
}

View unitImage(const CorvaneWidgetData& data, double side) {
  return picture(std::string(unitImageName(data.temperatureUint)), side);
}

std::string_view seasonalImageName(std::string_view unit, double t) {
  // Comparisons only, so NaN falls through every bound to "xmas10".
  if (unit == "metric") {
    if (t > 25 && t < 35) return "duck";
    if (t >= 35) return "tree";
    if (t <= 0) return "xmas1";
    return "xmas10";
  }
  if (unit == "imperial") {
    if (t > 77 && t < 95) return "duck";
    if (t >= 95) return "tree";
    if (t <= 32) return "xmas1";
    return "xmas10";
  }
  return "xmas10";
}

View seasonalImage(std::string_view unit, double t) {
  return Image::platformImage(ui::Image::named(seasonalImageName(unit, t)));
}

// ---- The seven views ----------------------------------------------------------------------

View HomeWidgetTemperatureView::body() const {
  return HStack(
      {HStack(iconAndTemperature(data)), HStack({unitImage(data, 12)}).padding(Edges::top, -25)});
}

View HomeWidgetSimpleTemperatureView::body() const {
  return VStack({HStack(iconAndTemperature(data)), Spacer(),
                 View(HomeWidgetLocationView{data}).padding(Edges::top, -10)});
}

View HomeWidgetLocationView::body() const {
  // Where the widget's margins leave little room, a three-character Chinese name and a range
  // with a three-digit end (80~100 in Fahrenheit) fit on one row only with a gap between them
  // much narrower than a spacer's own. A range that starts with a minus keeps a wider one: the
  // dots of a cut name's "…" would run into the minus, and "-3" would read "3".
  const bool minus = data.temperatureRange.starts_with("-");
  return HStack({location(data, TextAlignment::leading, Alignment::leading),
                 Spacer(minus ? kGapBeforeMinus : kNarrowGap),
                 text(data.temperatureRange, pixelFont(kSmallTextSize), TextAlignment::trailing)});
}

View HomeWidgetWatchLocationView::body() const {
  return HStack({picture(data.icon, 28), Spacer(),
                 location(data, TextAlignment::trailing, Alignment::trailing)});
}

View HomeWidgetWatchTemperatureView::body() const {
  // The large digits sit high in their line: pulled up as far as a face with room above its
  // digits would be, they would rise into the icon and location over them. They are pulled up
  // less, and the room under them is given up instead, so the face keeps its height.
  return HStack(VerticalAlignment::top,
                {Spacer(),
                 text(data.temperature, numberFont(80), TextAlignment::center)
                     .padding(Edges::top, -25 + kWatchDigitsDrop),
                 unitImage(data, 16)})
      .padding(Edges::top, -5)
      .padding(Edges::bottom, -5 - kWatchDigitsDrop);
}

View HomeWidgetWatchFeellikeView::body() const {
  const double feelsLike = PublicFunction::decimalNumberOrZero(data.feellike);
  return HStack({seasonalImage(data.temperatureUint, feelsLike).frame(16, 16),
                 text(data.feellike, pixelFont(kSmallTextSize), TextAlignment::leading), Spacer(),
                 picture("031-thermometer-2", 16),
                 text(data.temperatureRange, pixelFont(kSmallTextSize), TextAlignment::trailing)});
}

View HomeWidgetMediumView::body(widgets::WidgetFamily family) const {
  if (widgets::rawValue(family) != widgets::rawValue(widgets::WidgetFamily::systemMedium)) {
    return widgets::EmptyView();
  }
  return widgets::Group(
      {Spacer(40), VStack(HorizontalAlignment::center,
                          {Spacer(), detailRow("031-humidity", data.humidity), Spacer(),
                           detailRow("031-umbrella", data.rain), Spacer(),
                           detailRow("031-wind", data.wind), Spacer()})});
}

HomeWidgetTemperatureView::operator View() const {
  return namedView("HomeWidgetTemperatureView", *this);
}
HomeWidgetSimpleTemperatureView::operator View() const {
  return namedView("HomeWidgetSimpleTemperatureView", *this);
}
HomeWidgetLocationView::operator View() const {
  return namedView("HomeWidgetLocationView", *this);
}
HomeWidgetWatchLocationView::operator View() const {
  return namedView("HomeWidgetWatchLocationView", *this);
}
HomeWidgetWatchTemperatureView::operator View() const {
  return namedView("HomeWidgetWatchTemperatureView", *this);
}
HomeWidgetWatchFeellikeView::operator View() const {
  return namedView("HomeWidgetWatchFeellikeView", *this);
}
HomeWidgetMediumView::operator View() const {
  return widgets::CustomView("HomeWidgetMediumView", [view = *this](const Environment& e) {
    return view.body(e.widgetFamily);
  });
}

}  // namespace corvane::widget
