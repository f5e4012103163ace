#include "CorvaneHomeWidgetExtension/lock/LockScreenWidgets.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "CorvaneHomeWidgetExtension/timeline/DynamicConfigurationIntent.h"
#include "CorvaneHomeWidgetExtension/timeline/Localization.h"
#include "CorvaneHomeWidgetExtension/timeline/Provider.h"
#include "CorvaneHomeWidgetExtension/views/HomeWidgetSubviews.h"
#include "platform/widgets/Gauge.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/Text.h"

namespace corvane::widget {

using widgets::Alignment;
using widgets::Edges;
using widgets::Font;
using widgets::HorizontalAlignment;
using widgets::HStack;
using widgets::Image;
using widgets::Text;
using widgets::VerticalAlignment;
using widgets::View;
using widgets::VStack;
using widgets::WidgetFamily;

namespace {

using Field = std::string CorvaneWidgetData::*;

// A piece of a composed text: a field of the record as stored, or a fixed literal.
struct Piece {
  Field field = nullptr;
  std::string_view literal{};
};

std::string compose(const CorvaneWidgetData& d, const std::vector<Piece>& pieces) {
  std::string text;
  for (const Piece& piece : pieces) text += piece.field ? d.*piece.field : piece.literal;
  return text;
}

// A system symbol named by a field of the record (the condition) or by a fixed name.
struct Symbol {
  Field field = nullptr;
  std::string_view name{};

  bool any() const { return field || !name.empty(); }
  View view(const CorvaneWidgetData& d) const {
    return Image::systemName(field ? d.*field : std::string(name));
  }
};

constexpr Symbol kConditionSymbol{&CorvaneWidgetData::iconSFSymbols};
constexpr Symbol kRainSymbol{nullptr, "umbrella.percent.fill"};
constexpr Symbol kAirQualitySymbol{nullptr, "aqi.medium"};

View icon(const CorvaneWidgetData& d, double side) {
  return picture(d.icon, side);
}

View fullWidth(const View& stack) {
  return stack.frame(
      widgets::FlexibleFrame{.maxWidth = widgets::infinity, .alignment = Alignment::leading});
}

// ---- Rectangular faces in the pixel fonts (widgets 1 to 6) ----------------------------------

// First row: [icon 15×15], the temperature and "°" in PixelPlay 25, then an accentable text in
// its script font. Second row, 15 points higher: texts in the script font of `secondRowFont`,
// with a symbol between the first piece and the rest when one is named.
struct PixelRectangular {
  bool icon = false;
  Field accent = nullptr;
  double accentSize = 0;
  Field secondRowFont = nullptr;
  std::vector<Piece> secondRow;
  Symbol symbolAfterFirst{};
  std::vector<Piece> afterSymbol{};
};

// The pull-up of the second row was made for faces whose line box leaves room under the
// glyphs; ours end right under their descenders (and an ideograph fills its whole em), so the
// first row keeps this much room below it and the second row's capitals clear its "g" and "y".
// One point of it is for a pixel face snapped to its grid: a 23-point ideograph drawn at 24.
constexpr double kDescenderRoom = 5;

View pixelRectangular(const PixelRectangular& face, const CorvaneWidgetData& d) {
  std::vector<View> first;
  if (face.icon) first.push_back(icon(d, 15));
  first.push_back(Text(d.temperature + "°").font(numberFont(25)));
  // Each row keeps to one line, cut with an ellipsis: the second row is pulled up under the
  // first, so a wrapped line would be drawn over it.
  const std::string& accent = d.*face.accent;
  first.push_back(
      Text(accent).font(scriptFont(accent, face.accentSize)).lineLimit(1).widgetAccentable(true));

  const Font small = scriptFont(d.*face.secondRowFont, 13);
  View second = Text(compose(d, face.secondRow)).font(small).lineLimit(1);
  if (face.symbolAfterFirst.any()) {
    second = HStack(VerticalAlignment::center,
                    {second, face.symbolAfterFirst.view(d),
                     Text(compose(d, face.afterSymbol)).font(small).lineLimit(1)});
  }
  return fullWidth(VStack(
      HorizontalAlignment::leading,
      {HStack(VerticalAlignment::center, std::move(first)).padding(Edges::bottom, kDescenderRoom),
       second.padding(Edges::top, -15)}));
}

// ---- Rectangular faces in the system fonts (widgets 7 to 10) --------------------------------

View systemRectangular(std::vector<View> rows) {
  return fullWidth(VStack(HorizontalAlignment::leading, std::move(rows)));
}

View accentedPhrase(const CorvaneWidgetData& d) {
  return Text(d.weatherPhrase).font(Font::headline()).widgetAccentable(true);
}

View faded(const std::string& text) {
  return Text(text).opacity(0.6);
}

View symbolAndTemperature(const CorvaneWidgetData& d) {
  return HStack(VerticalAlignment::center,
                {kConditionSymbol.view(d), Text(wholeDegrees(d.temperature) + "°")});
}

View rectangular7(const CorvaneWidgetData& d) {
  const std::string highLow = Localization::localizedString("H:") + wholeDegrees(d.tempMax) + "° " +
                              Localization::localizedString("L:") + wholeDegrees(d.tempMin) + "°";
  return systemRectangular({symbolAndTemperature(d), accentedPhrase(d), faded(highLow)});
}

View rectangular8(const CorvaneWidgetData& d) {
  return systemRectangular({symbolAndTemperature(d), accentedPhrase(d), faded(d.location)});
}

View rectangular9(const CorvaneWidgetData& d) {
  const std::string range = wholeDegrees(d.temperature) + "°" + "  " + "(" +
                            wholeDegrees(d.tempMin) + "°" + "~" + wholeDegrees(d.tempMax) + "°)";
  return systemRectangular(
      {accentedPhrase(d),
       HStack(VerticalAlignment::center, {kConditionSymbol.view(d), Text(range)}),
       faded(d.location)});
}

View rectangular10(const CorvaneWidgetData& d) {
  return systemRectangular(
      {accentedPhrase(d),
       HStack(VerticalAlignment::center,
              {kConditionSymbol.view(d), Text(wholeDegrees(d.temperature) + "°"),
               kAirQualitySymbol.view(d), Text(d.aqi)}),
       faded(d.location)});
}

// ---- Circular faces ----------------------------------------------------------------------

// A gauge of a field's number over the range of two fields' numbers, or over 0...fixedUpper.
// The platform's gauge orders an inverted range, gives a zero-width one the fraction 0 and
// puts NaN at the lower end, so any record draws.
struct GaugeFace {
  enum class Caption { none, icon, symbol, localizedKey };
  enum class Centre { stored, integer };

  Field value = nullptr;
  Field lower = nullptr;  // with `upper`; nullptr: the fixed range
  Field upper = nullptr;
  double fixedUpper = 0;
  Caption caption = Caption::none;
  Symbol symbol{};
  std::string_view captionKey{};
  Centre centre = Centre::stored;
  std::optional<double> centreSize{};  // PixelPlay; nullopt: no font of its own
  double centreLift = 0;
  bool endLabels = false;
  std::optional<double> endSize{};
};

View sized(View text, std::optional<double> size) {
  return size ? text.font(numberFont(*size)) : text;
}

View gaugeFace(const GaugeFace& face, const CorvaneWidgetData& d) {
  const double value = lockScreenNumber(d.*face.value);
  const double lower = face.lower ? lockScreenNumber(d.*face.lower) : 0;
  const double upper = face.upper ? lockScreenNumber(d.*face.upper) : face.fixedUpper;

  widgets::GaugeLabels labels;
  switch (face.caption) {
    case GaugeFace::Caption::none:
      break;
    case GaugeFace::Caption::icon:
      labels.label = icon(d, 13);
      break;
    case GaugeFace::Caption::symbol:
      labels.label = face.symbol.view(d);
      break;
    case GaugeFace::Caption::localizedKey:
      labels.label = Text::localized(std::string(face.captionKey)).font(numberFont(8));
      break;
  }
  View centre =
      face.centre == GaugeFace::Centre::integer ? integerLabel(value) : View(Text(d.*face.value));
  centre = sized(centre, face.centreSize);
  if (face.centreLift != 0) centre = centre.padding(Edges::top, -face.centreLift);
  labels.currentValueLabel = centre;
  if (face.endLabels) {
    // The ends as the ring draws them: an inverted range is ordered first.
    const widgets::GaugeValue drawn = widgets::GaugeValue::make(value, lower, upper);
    labels.minimumValueLabel = sized(integerLabel(drawn.lower), face.endSize);
    labels.maximumValueLabel = sized(integerLabel(drawn.upper), face.endSize);
  }
  return widgets::Gauge(value, lower, upper, std::move(labels))
      .gaugeStyle(widgets::GaugeStyle::accessoryCircular);
}

// The round badges (widgets 2 and 9): the accessory background behind a small column.
View badge(View column) {
  return widgets::ZStack(Alignment::center, {widgets::AccessoryWidgetBackground(), column});
}

View circular2(const CorvaneWidgetData& d) {
  return badge(VStack(HorizontalAlignment::center,
                      {icon(d, 25).padding(Edges::top, 6),
                       Text(d.temperature).font(numberFont(13)).padding(Edges::top, -6)}));
}

View circular9(const CorvaneWidgetData& d) {
  return badge(VStack(HorizontalAlignment::center,
                      {kConditionSymbol.view(d), Text(d.temperature).font(Font::title())}));
}

// ---- Inline faces ------------------------------------------------------------------------

// One line in the system's inline font, after a symbol when one is named.
struct InlineFace {
  Symbol symbol{};
  std::vector<Piece> pieces;
};

View inlineFace(const InlineFace& face, const CorvaneWidgetData& d) {
  std::vector<View> line;
  if (face.symbol.any()) line.push_back(face.symbol.view(d));
  line.emplace_back(Text(compose(d, face.pieces)));
  return HStack(VerticalAlignment::center, std::move(line));
}

// ---- The ten ------------------------------------------------------------------------------

struct LockScreenFaces {
  std::optional<PixelRectangular> pixelRectangular;  // else systemRectangular
  View (*systemRectangular)(const CorvaneWidgetData&) = nullptr;
  std::optional<GaugeFace> gauge;  // else badge
  View (*badge)(const CorvaneWidgetData&) = nullptr;
  InlineFace inlineFace;
};

using D = CorvaneWidgetData;
constexpr Field kTemperature = &D::temperature;
constexpr Field kLocation = &D::location;
constexpr Field kPhrase = &D::weatherPhrase;
constexpr Field kTempMin = &D::tempMin;
constexpr Field kTempMax = &D::tempMax;

// The temperature against the day's low and high, for gauges 1, 3, 7 and 8.
GaugeFace temperatureGauge() {
  return GaugeFace{.value = kTemperature, .lower = kTempMin, .upper = kTempMax};
}

// Widgets 4 and 5: an index under the temperature row, on a fixed gauge with a caption.
// The second row reads location, `rowLiteral`, index; the inline face `inlinePrefix`, index.
LockScreenFaces indexWidget(Field index, std::string_view captionKey, std::string_view rowLiteral,
                            std::string_view inlinePrefix, double upper) {
  return LockScreenFaces{
      .pixelRectangular =
          PixelRectangular{.accent = kPhrase,
                           .accentSize = 23,
                           .secondRowFont = kLocation,
                           .secondRow = {{kLocation}, {nullptr, rowLiteral}, {index}}},
      .gauge = GaugeFace{.value = index,
                         .fixedUpper = upper,
                         .caption = GaugeFace::Caption::localizedKey,
                         .captionKey = captionKey,
                         .centreSize = 30,
                         .centreLift = 5},
      .inlineFace = {{}, {{nullptr, inlinePrefix}, {index}}},
  };
}

const std::array<LockScreenFaces, 10>& lockScreenFaces() {
  static const std::array<LockScreenFaces, 10> faces = [] {
    std::array<LockScreenFaces, 10> f;
    // 1: temperature in the daily range.
    f[0].pixelRectangular = PixelRectangular{.icon = true,
                                             .accent = kPhrase,
                                             .accentSize = 25,
                                             .secondRowFont = kLocation,
                                             .secondRow = {{kLocation}}};
    f[0].gauge = temperatureGauge();
    f[0].gauge->caption = GaugeFace::Caption::icon;
    f[0].gauge->centreSize = 30;
    f[0].inlineFace = {{}, {{kTemperature}, {nullptr, "° "}, {kLocation}}};
    // 2: icon and temperature.
    f[1].pixelRectangular = PixelRectangular{.icon = true,
                                             .accent = kLocation,
                                             .accentSize = 23,
                                             .secondRowFont = kPhrase,
                                             .secondRow = {{kPhrase}}};
    f[1].badge = &circular2;
    f[1].inlineFace = {{}, {{kLocation}, {nullptr, " "}, {kTemperature}, {nullptr, "°"}}};
    // 3: temperature gauge with range labels.
    f[2].pixelRectangular = PixelRectangular{.accent = kPhrase,
                                             .accentSize = 23,
                                             .secondRowFont = kLocation,
                                             .secondRow = {{kLocation}}};
    f[2].gauge = temperatureGauge();
    f[2].gauge->centre = GaugeFace::Centre::integer;
    f[2].gauge->centreSize = 30;
    f[2].gauge->centreLift = 5;
    f[2].gauge->endLabels = true;
    f[2].gauge->endSize = 8;
    f[2].inlineFace = {{}, {{kTemperature}, {nullptr, "° "}, {kPhrase}}};
    // 4 and 5: air quality, UV index.
    f[3] = indexWidget(&D::aqi, "AQI", " AQI ", "AQI ", 500);
    f[4] = indexWidget(&D::uv, "UV", " UV ", "UV ", 12);
    // 6: chance of rain.
    f[5].pixelRectangular = PixelRectangular{.accent = kPhrase,
                                             .accentSize = 23,
                                             .secondRowFont = kLocation,
                                             .secondRow = {{kLocation}},
                                             .symbolAfterFirst = kRainSymbol,
                                             .afterSymbol = {{&D::rainPop}, {nullptr, "%"}}};
    f[5].gauge = GaugeFace{.value = &D::rainPop,
                           .fixedUpper = 100,
                           .caption = GaugeFace::Caption::symbol,
                           .symbol = kRainSymbol,
                           .centreSize = 30,
                           .centreLift = 5};
    f[5].inlineFace = {kRainSymbol, {{&D::rainPop}, {nullptr, "%"}}};
    // 7: temperature with high and low.
    f[6].systemRectangular = &rectangular7;
    f[6].gauge = temperatureGauge();
    f[6].gauge->caption = GaugeFace::Caption::symbol;
    f[6].gauge->symbol = kConditionSymbol;
    f[6].inlineFace = {kConditionSymbol,
                       {{kPhrase}, {nullptr, " "}, {kTemperature}, {nullptr, "°"}}};
    // 8: temperature gauge with numbered ends.
    f[7].systemRectangular = &rectangular8;
    f[7].gauge = temperatureGauge();
    f[7].gauge->centre = GaugeFace::Centre::integer;
    f[7].gauge->endLabels = true;
    f[7].inlineFace = {kConditionSymbol,
                       {{kLocation}, {nullptr, " "}, {kTemperature}, {nullptr, "°"}}};
    // 9: temperature and range on a round badge.
    f[8].systemRectangular = &rectangular9;
    f[8].badge = &circular9;
    f[8].inlineFace = {
        kConditionSymbol,
        {{kPhrase}, {nullptr, " "}, {kLocation}, {nullptr, " "}, {kTemperature}, {nullptr, "°"}}};
    // 10: air quality on a gauge.
    f[9].systemRectangular = &rectangular10;
    f[9].gauge = GaugeFace{.value = &D::aqi,
                           .fixedUpper = 500,
                           .caption = GaugeFace::Caption::symbol,
                           .symbol = kAirQualitySymbol};
    f[9].inlineFace = {kAirQualitySymbol, {{nullptr, "AQI "}, {&D::aqi}}};
    return f;
  }();
  return faces;
}

template <int Number>
View entryViewOf(const SimpleEntry& entry) {
  return makeLockScreenEntryView<CorvaneLockScreenHomeWidgetEntryView<Number>>(entry);
}

template <std::size_t... I>
constexpr std::array<View (*)(const SimpleEntry&), sizeof...(I)> entryViewMakers(
    std::index_sequence<I...>) {
  return {&entryViewOf<static_cast<int>(I) + 1>...};
}

constexpr auto kEntryViewMakers = entryViewMakers(std::make_index_sequence<10>());

}  // namespace

View lockScreenFace(int number, WidgetFamily family, const CorvaneWidgetData& data) {
  if (number < 1 || number > 10) return View();
  const LockScreenFaces& faces = lockScreenFaces()[static_cast<std::size_t>(number - 1)];
  View face;
  // Compared in the order rectangular, circular, inline.
  if (family == WidgetFamily::accessoryRectangular) {
    face = faces.pixelRectangular ? pixelRectangular(*faces.pixelRectangular, data)
                                  : faces.systemRectangular(data);
  } else if (family == WidgetFamily::accessoryCircular) {
    face = faces.gauge ? gaugeFace(*faces.gauge, data) : faces.badge(data);
  } else if (family == WidgetFamily::accessoryInline) {
    face = inlineFace(faces.inlineFace, data);
  } else {
    return View();
  }
  return clearWidgetBackground(face);
}

std::string lockScreenKind(int number) {
  return "CorvaneLockScreen" + std::to_string(number) + "HomeWidget";
}

HomeWidgetConfiguration lockScreenConfiguration(int number) {
  const auto make = kEntryViewMakers.at(static_cast<std::size_t>(number - 1));
  return HomeWidgetConfiguration(lockScreenKind(number),
                                 std::string(DynamicConfigurationIntent::kClassName),
                                 std::make_shared<Provider>(), make)
      .configurationDisplayName(Localization::lockScreenDisplayName(number))
      .description(Localization::lockScreenDisplayDescription(number))
      .supportedFamilies({WidgetFamily::accessoryCircular, WidgetFamily::accessoryRectangular,
                          WidgetFamily::accessoryInline});
}

}  // namespace corvane::widget
