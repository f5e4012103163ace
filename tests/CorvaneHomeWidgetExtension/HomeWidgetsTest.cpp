// The three home widgets: their configurations, their trees by family and by the system's
// background handling, the subviews' rules, the layout as drawn, and pictures to look at
// (build/test-output/widget-extension).

#include "CorvaneHomeWidgetExtension/views/HomeWidgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "CorvaneHomeWidgetExtension/timeline/GlobalConfig.h"
#include "CorvaneHomeWidgetExtension/timeline/SampleWidgetData.h"
#include "CorvaneHomeWidgetExtension/views/HomeWidgetSubviews.h"
#include "platform/foundation/Bundle.h"
#include "platform/render/WidgetRenderer.h"
#include "platform/ui/Image.h"
#include "platform/widgets/Inspector.h"
#include "platform/widgets/NamedColor.h"
#include "tests/CorvaneHomeWidgetExtension/ExtensionFixture.h"
#include "tests/platform/widgets/WidgetTestSupport.h"

namespace corvane::widget {
namespace {

namespace fs = std::filesystem;
using test::environment;
using widgets::Environment;
using widgets::InspectedNode;
using widgets::Inspector;
using widgets::NodeKind;
using widgets::OSVersion;
using widgets::View;
using widgets::WidgetFamily;

// A full record for Shanghai in metric units. Its temperature "24" and details "73 %", "2 % + 0.0"
// and "NNE 21" are texts the tests below look for.
CorvaneWidgetData shanghai() {
  // Aggregate initialization puts each of the 19 values into the field declared at its position.
  // The order here is the same as the field list in theFaceShowsTheEntrysRecordAndNeverTheSample.
  return CorvaneWidgetData{"31.2",     "121.5",       "metric",  "Shanghai", "24",
                           "73 %",     "2 % + 0.0",   "24~31",   "NNE 21",   "42",
                           "Shanghai", "031-rainbow", "sun.min", "25",       "31.0",
                           "24.0",     "Fair",        "3",       "2"};
}

// Changes the unit, both place names, the temperatures and the icon. Humidity, rain and wind keep
// their metric texts.
CorvaneWidgetData shanghaiInChinese() {
  CorvaneWidgetData data = shanghai();
  data.temperatureUint = "imperial";
  // The chained assignment sets city first, then copies it into location.
  data.location = data.city = "上海市";
  data.temperature = "76";
  data.feellike = "77";
  data.temperatureRange = "76~87";
  data.icon = "031-cloudy-2";
  return data;
}

// Every entry gets the same fixed date, so two entries built from the same data differ only in
// their configuration. A place is set only when one is named, and Place receives the same text for
// both arguments.
SimpleEntry entryOf(CorvaneWidgetData data, const char* place = nullptr) {
  SimpleEntry entry;
  entry.date = 1'700'000'000;
  entry.data = std::move(data);
  if (place) entry.configuration.setPlace(std::make_shared<Place>(place, place));
  return entry;
}

// Pairs a widget's kind name with a factory for its configuration, so a test can loop over the
// widgets and label failures by name.
struct HomeWidget {
  const char* typeName;
  std::function<HomeWidgetConfiguration()> body;
};

// The list is built once on first use. Each lambda constructs a fresh widget, so body() runs again
// every time the factory is called.
const std::vector<HomeWidget>& homeWidgets() {
  static const std::vector<HomeWidget> widgets = {
      {"CorvaneWatchHomeWidget", [] { return CorvaneWatchHomeWidget().body(); }},
      {"CorvaneSimpleHomeWidget", [] { return CorvaneSimpleHomeWidget().body(); }},
      {"CorvaneHomeWidget", [] { return CorvaneHomeWidget().body(); }},
  };
  return widgets;
}

class HomeWidgetsTest : public test::ExtensionTest {
 protected:
  // Creates the build-time output directory if needed. ASSERT_TRUE here ends only write(), so
  // after a failed write the caller still tries its remaining pictures.
  void write(const render::Surface& surface, const std::string& name) {
    const fs::path dir = CORVANE_TEST_OUTPUT_DIR;
    fs::create_directories(dir);
    ASSERT_TRUE(surface.writePng(dir / (name + ".png")).ok());
  }
};

TEST_F(HomeWidgetsTest, eachWidgetIsSmallAndMediumUnderItsOwnKindWithTheSharedName) {
  for (const HomeWidget& widget : homeWidgets()) {
    SCOPED_TRACE(widget.typeName);
    const HomeWidgetConfiguration configuration = widget.body();
    const auto& info = configuration.info();
    EXPECT_EQ(info.kind, widget.typeName);
    EXPECT_EQ(info.supportedFamilies,
              (std::vector<WidgetFamily>{WidgetFamily::systemSmall, WidgetFamily::systemMedium}));
    // Comparing with both GlobalConfig and the literal pins the shared name and checks that every
    // widget takes it from the same place.
    EXPECT_EQ(info.displayName, GlobalConfig::widgetDisplayName());
    EXPECT_EQ(info.displayName, "Corvane");
    EXPECT_EQ(info.description, "Weather forecast, temperature, humidity, rain, and wind.");
    EXPECT_EQ(info.intentType, "DynamicConfigurationIntent");
    // The vector comparison is order-sensitive, so the three modifiers must be recorded in exactly
    // this order.
    EXPECT_EQ(
        info.appliedModifiers,
        (std::vector<std::string>{"configurationDisplayName", "description", "supportedFamilies"}));
    // The content is the entry view named after the widget.
    const Inspector face(configuration.content(entryOf(shanghai())),
                         environment(WidgetFamily::systemSmall));
    // The entry view is found by type name, e.g. CorvaneHomeWidget must produce a
    // CorvaneHomeWidgetEntryView.
    EXPECT_TRUE(face.findCustom(std::string(widget.typeName) + "EntryView"));
  }
}

TEST_F(HomeWidgetsTest, theSmallRowHoldsTheMainColumnAloneAndTheMediumOneAddsTheDetails) {
  for (const HomeWidget& widget : homeWidgets()) {
    SCOPED_TRACE(widget.typeName);
    const View face = widget.body().content(entryOf(shanghai()));
    const Inspector small(face, environment(WidgetFamily::systemSmall));
    // In the small family the medium view is still in the tree, but its single child is an empty
    // node, so none of the details column is built.
    const InspectedNode smallMedium = *small.findCustom("HomeWidgetMediumView");
    ASSERT_EQ(smallMedium.childCount(), 1u);
    EXPECT_EQ(smallMedium.child(0).kind(), NodeKind::empty);
    EXPECT_FALSE(small.findImage("031-humidity"));
    // No spacer may carry the 40-point minimum that separates the details column in the medium
    // family.
    for (const auto& spacer : small.findAll(NodeKind::spacer)) {
      EXPECT_NE(spacer.spacerMinLength(), std::optional<double>(40));
    }

    const Inspector medium(face, environment(WidgetFamily::systemMedium));
    const auto row = medium.find(NodeKind::lazyHStack);
    ASSERT_TRUE(row);
    const InspectedNode column = *medium.findCustom("HomeWidgetMediumView");
    ASSERT_EQ(column.childCount(), 1u);  // its group of a spacer and the rows
    const InspectedNode group = column.child(0);
    ASSERT_EQ(group.childCount(), 2u);
    EXPECT_EQ(group.child(0).kind(), NodeKind::spacer);
    EXPECT_EQ(group.child(0).spacerMinLength(), 40);
    std::vector<std::string> images;
    // Images and texts come back in tree order, so humidity, rain and wind must appear in that
    // order, each with its matching text.
    for (const auto& image : group.child(1).findAll(NodeKind::image)) {
      images.push_back(image.imageName());
    }
    EXPECT_EQ(images, (std::vector<std::string>{"031-humidity", "031-umbrella", "031-wind"}));
    EXPECT_EQ(group.child(1).texts(), (std::vector<std::string>{"73 %", "2 % + 0.0", "NNE 21"}));
  }
}

TEST_F(HomeWidgetsTest, theBlueIsTheLayerBelow17AndTheContainerBackgroundFrom17) {
  const ui::Color blue = widgets::NamedColor::named("color_blue");
  ASSERT_NE(blue, ui::Color::clear());
  struct Case {
    const char* what;
    OSVersion os;
    bool shown;
    ui::Color layer;
    std::optional<ui::Color> background;
    std::optional<ui::Color> container;
  };
  // Before 17 the blue is both the stack's first layer and a background behind it, whatever the
  // shown flag says. From 17 the layer is clear and the blue moves to the container background,
  // which turns clear when the system hides it.
  const Case cases[] = {
      {"16", {16, 0, 0}, true, blue, blue, std::nullopt},
      {"16, no container background asked", {16, 4, 0}, false, blue, blue, std::nullopt},
      {"17 shown", {17, 0, 0}, true, ui::Color::clear(), std::nullopt, blue},
      {"17 hidden", {17, 0, 0}, false, ui::Color::clear(), std::nullopt, ui::Color::clear()},
  };
  for (const HomeWidget& widget : homeWidgets()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(widget.typeName) + " " + c.what);
      const Inspector face(widget.body().content(entryOf(shanghai())),
                           environment(WidgetFamily::systemMedium, c.os, c.shown));
      // The first child of the first z-stack is the color layer checked against the case.
      const auto stack = face.find(NodeKind::zStack);
      ASSERT_TRUE(stack);
      EXPECT_EQ(stack->child(0).kind(), NodeKind::color);
      EXPECT_EQ(stack->child(0).color(), c.layer);
      const auto background = face.find(NodeKind::background);
      ASSERT_EQ(background.has_value(), c.background.has_value());
      if (background) {
        // A background node holds the stack as its first child and the color as its second.
        EXPECT_EQ(background->child(0).kind(), NodeKind::zStack);
        EXPECT_EQ(background->child(1).color(), *c.background);
      }
      EXPECT_EQ(face.tree().containerBackground(), c.container);
      // Everything inside draws white.
      for (const auto& text : face.findAll(NodeKind::text)) {
        EXPECT_EQ(text.foregroundColor(), ui::Color::white());
      }
    }
  }
}

TEST_F(HomeWidgetsTest, theFaceShowsTheEntrysRecordAndNeverTheSample) {
  CorvaneWidgetData marked;
  std::vector<std::string*> fields = {&marked.latitude,
                                      &marked.longitude,
                                      &marked.temperatureUint,
                                      &marked.location,
                                      &marked.temperature,
                                      &marked.humidity,
                                      &marked.rain,
                                      &marked.temperatureRange,
                                      &marked.wind,
                                      &marked.aqi,
                                      &marked.city,
                                      &marked.icon,
                                      &marked.iconSFSymbols,
                                      &marked.feellike,
                                      &marked.tempMax,
                                      &marked.tempMin,
                                      &marked.weatherPhrase,
                                      &marked.uv,
                                      &marked.rainPop};
  // Fields become X1 to X19 in list order, so any drawn text that does not start with X came from
  // somewhere other than the entry, such as the sample data.
  for (std::size_t i = 0; i < fields.size(); ++i) *fields[i] = "X" + std::to_string(i + 1);
  const CorvaneWidgetData& sample = sampleWidgetData();
  for (const HomeWidget& widget : homeWidgets()) {
    SCOPED_TRACE(widget.typeName);
    const auto configuration = widget.body();
    const Inspector face(configuration.content(entryOf(marked)),
                         environment(WidgetFamily::systemMedium));
    const std::vector<std::string> texts = face.texts();
    ASSERT_FALSE(texts.empty());
    for (const std::string& text : texts) {
      // rfind with position 0 can only match at the start, so this is a starts-with check.
      EXPECT_EQ(text.rfind('X', 0), 0u) << text;
      EXPECT_NE(text, sample.temperature);
      EXPECT_NE(text, sample.location);
    }
    // The place of the entry's configuration changes nothing that is drawn.
    render::WidgetRenderer renderer(1);
    for (auto family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium}) {
      const auto e = environment(family);
      const render::Surface a =
          renderer.renderWidget(configuration.content(entryOf(shanghai(), "Osaka")), e);
      const render::Surface b =
          renderer.renderWidget(configuration.content(entryOf(shanghai())), e);
      bool same = a.width() == b.width() && a.height() == b.height();
      for (int y = 0; same && y < a.height(); ++y) {
        for (int x = 0; same && x < a.width(); ++x) same = a.pixelRgba8(x, y) == b.pixelRgba8(x, y);
      }
      EXPECT_TRUE(same) << widgets::familyName(family);
    }
  }
}

TEST_F(HomeWidgetsTest, theSeasonalPictureFollowsTheFeelsLikeText) {
  struct Case {
    const char* unit;
    double t;
    const char* image;
  };
  // Metric thresholds, as traced here: at or below 0 gives xmas1, up to 25 gives xmas10, below 35
  // gives duck, and 35 or more gives tree. Imperial uses 32, 77 and 95. Any unit other than exact
  // "metric" or "imperial" gives xmas10, as does NaN, which fails every comparison, while infinity
  // reaches tree.
  const Case cases[] = {
      {"metric", 30, "duck"},
      {"metric", 25, "xmas10"},
      {"metric", 25.5, "duck"},
      {"metric", 35, "tree"},
      {"metric", 34.9, "duck"},
      {"metric", 0, "xmas1"},
      {"metric", -3, "xmas1"},
      {"metric", 20, "xmas10"},
      {"metric", 0.1, "xmas10"},
      {"imperial", 80, "duck"},
      {"imperial", 77, "xmas10"},
      {"imperial", 95, "tree"},
      {"imperial", 32, "xmas1"},
      {"imperial", 50, "xmas10"},
      {"", 30, "xmas10"},
      {"Metric", 30, "xmas10"},
      {"metric", std::numeric_limits<double>::quiet_NaN(), "xmas10"},
      {"metric", std::numeric_limits<double>::infinity(), "tree"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " " + std::to_string(c.t));
    EXPECT_EQ(seasonalImageName(c.unit, c.t), c.image);
  }

  // The feels-like text read over its whole length; anything else counts as 0.
  struct Shown {
    const char* feellike;
    const char* metric;
    const char* imperial;
  };
  // The parse must consume the whole text. " 30", "30 " and "30°" fall back to 0 and give xmas1,
  // while "+30", "3e1" and "30.0" read as 30. "nan" gives xmas10 in both units, and "85" is a tree
  // in metric but a duck in imperial.
  const Shown shown[] = {
      {"30", "duck", "xmas1"},     {"", "xmas1", "xmas1"},    {" 30", "xmas1", "xmas1"},
      {"30 ", "xmas1", "xmas1"},   {"30°", "xmas1", "xmas1"}, {"+30", "duck", "xmas1"},
      {"3e1", "duck", "xmas1"},    {"30.0", "duck", "xmas1"}, {"-0", "xmas1", "xmas1"},
      {"nan", "xmas10", "xmas10"}, {"85", "tree", "duck"},
  };
  for (const Shown& s : shown) {
    for (const char* unit : {"metric", "imperial"}) {
      SCOPED_TRACE(std::string(s.feellike) + " " + unit);
      CorvaneWidgetData data = shanghai();
      data.feellike = s.feellike;
      data.temperatureUint = unit;
      const Inspector view(HomeWidgetWatchFeellikeView{data},
                           environment(WidgetFamily::systemSmall));
      const auto images = view.findAll(NodeKind::image);
      // The seasonal picture comes first and must have real pixels from the bundle; the
      // thermometer comes second.
      ASSERT_EQ(images.size(), 2u);
      const std::string expected = unit == std::string("metric") ? s.metric : s.imperial;
      EXPECT_EQ(images[0].imageName(), expected);
      EXPECT_TRUE(images[0].hasPicture());
      EXPECT_EQ(images[1].imageName(), "031-thermometer-2");
      // An empty feels-like text is allowed to draw nothing findable.
      EXPECT_TRUE(view.findText(s.feellike) || std::string(s.feellike).empty());
    }
  }
}

TEST_F(HomeWidgetsTest, aMissingSeasonalPictureLeavesItsPlace) {
  // A bundle whose pictures are all missing.
  const fs::path empty = testing::makeTempDir();
  // The overrides are undone before any assertion, so a failed check cannot leave later tests with
  // the empty bundle. Clearing the cache on both sides keeps images loaded earlier from hiding the
  // missing file and makes later tests load from the real bundle again.
  foundation::Bundle::setResourceDirectoryForTesting(empty);
  ui::Image::clearCache();
  CorvaneWidgetData data = shanghai();
  const auto e = environment(WidgetFamily::systemSmall);
  const Inspector view =
      render::WidgetRenderer::inspect(View(HomeWidgetWatchFeellikeView{data}).frame(120, 30), e);
  foundation::Bundle::setResourceDirectoryForTesting({});
  ui::Image::clearCache();
  fs::remove_all(empty);
  const auto images = view.findAll(NodeKind::image);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_FALSE(images[0].hasPicture());
  // Even without a picture, the image keeps its 16 by 16 frame, so the feels-like text beside it
  // stays in place.
  EXPECT_EQ(images[0].ancestor(NodeKind::frame)->frame().size, (ui::Size{16, 16}));
  EXPECT_TRUE(view.findText("25"));
}

TEST_F(HomeWidgetsTest, theUnitSignIsFahrenheitOnlyForImperial) {
  struct Case {
    const char* unit;
    const char* image;
  };
  // Only exact lower-case "imperial" selects Fahrenheit; empty and "Imperial" fall back to
  // Celsius, like metric. Both the plain and the watch temperature views must agree.
  for (const Case& c : {Case{"imperial", "031-fahrenheit"}, Case{"metric", "031-celsius"},
                        Case{"", "031-celsius"}, Case{"Imperial", "031-celsius"}}) {
    SCOPED_TRACE(c.unit);
    CorvaneWidgetData data = shanghai();
    data.temperatureUint = c.unit;
    const auto e = environment(WidgetFamily::systemSmall);
    const Inspector temperature(HomeWidgetTemperatureView{data}, e);
    const Inspector watch(HomeWidgetWatchTemperatureView{data}, e);
    ASSERT_TRUE(temperature.findImage(c.image));
    ASSERT_TRUE(watch.findImage(c.image));
    // Asked at 12, framed at the 16 points its 16 pixels are drawn at.
    EXPECT_EQ(temperature.findImage(c.image)->ancestor(NodeKind::frame)->frameSpec().width, 16);
    EXPECT_EQ(watch.findImage(c.image)->ancestor(NodeKind::frame)->frameSpec().width, 16);
  }
}

TEST_F(HomeWidgetsTest, onlyLocationsTakeTheChineseFont) {
  const auto e = environment(WidgetFamily::systemSmall);
  CorvaneWidgetData data = shanghai();
  data.location = "上海市";
  // The range contains Chinese characters, yet it stays in Minecraft. Only the location switches
  // to Zpix in both location views, and a Latin location keeps Minecraft at 15.
  data.temperatureRange = "低24~高31";
  for (const View& view :
       {View(HomeWidgetLocationView{data}), View(HomeWidgetWatchLocationView{data})}) {
    const Inspector inspector(view, e);
    EXPECT_EQ(inspector.findText("上海市")->font().family(), "Zpix");
  }
  const Inspector location(HomeWidgetLocationView{data}, e);
  EXPECT_EQ(location.findText("低24~高31")->font().family(), "Minecraft");
  EXPECT_EQ(Inspector(HomeWidgetLocationView{shanghai()}, e).findText("Shanghai")->font(),
            widgets::Font::custom("Minecraft", 15));
  const Inspector big(HomeWidgetWatchTemperatureView{data}, e);
  // The watch view's large temperature uses its own font, PixelPlay at 80.
  EXPECT_EQ(big.findText("24")->font(), widgets::Font::custom("PixelPlay", 80));
}

// What a person sees: every text whole and inside the widget, the details column at least 40
// points to the right of the main column, the location pulled up by its negative padding.
TEST_F(HomeWidgetsTest, theWidgetsAsDrawnShowEveryTextWholeAndInPlace) {
  // Covers 3 widgets × 2 records × 2 families × 2 OS versions, 24 layouts in all, each laid out at
  // the family's size.
  for (const HomeWidget& widget : homeWidgets()) {
    for (const CorvaneWidgetData& data : {shanghai(), shanghaiInChinese()}) {
      for (auto family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium}) {
        for (OSVersion os : {OSVersion{16, 0, 0}, OSVersion{17, 0, 0}}) {
          SCOPED_TRACE(std::string(widget.typeName) + " " + data.location + " " +
                       std::string(widgets::familyName(family)) + " " + os.text());
          const auto e = environment(family, os);
          const Inspector face =
              render::WidgetRenderer::inspect(widget.body().content(entryOf(data)), e);
          const ui::Size size = widgets::familySize(family);
          const ui::Rect bounds = ui::Rect::make(0, 0, size.width, size.height);
          for (const InspectedNode& text : face.findAll(NodeKind::text)) {
            SCOPED_TRACE(text.text());
            EXPECT_EQ(text.resolved().drawnLines, 0);
            // Every text's frame must lie inside the widget's rectangle, which starts at the
            // origin and has the family's size.
            EXPECT_TRUE(widgets::testsupport::within(text.frame(), bounds)) << text.frame().minY();
          }
          const auto humidity = face.findImage("031-humidity");
          // The humidity image leads the details column, so it appears only in the medium family.
          // Its left edge must be at least 40 points right of the main column, the row's first
          // child.
          ASSERT_EQ(humidity.has_value(), family == WidgetFamily::systemMedium);
          if (humidity) {
            const InspectedNode row = *face.find(NodeKind::lazyHStack);
            const InspectedNode mainColumn = row.child(0);
            EXPECT_GE(humidity->frame().minX() - mainColumn.frame().maxX(), 40);
            EXPECT_TRUE(widgets::testsupport::within(humidity->frame(), bounds));
          }
        }
      }
    }
  }
  // The home widget's location sits 10 points higher than its stack would put it.
  const Inspector home =
      render::WidgetRenderer::inspect(CorvaneHomeWidget().body().content(entryOf(shanghai())),
                                      environment(WidgetFamily::systemSmall));
  const InspectedNode location = *home.findCustom("HomeWidgetLocationView");
  // The location's direct parent must be the padding node, so a wrapper inserted between them
  // fails here. The drawn top is compared within half a point to allow for rounding.
  const InspectedNode padded = *location.parent();
  EXPECT_EQ(padded.kind(), NodeKind::padding);
  EXPECT_EQ(padded.padding().top, -10);
  EXPECT_NEAR(location.frame().minY(), padded.frame().minY() - 10, 0.5);
}

TEST_F(HomeWidgetsTest, picturesOfTheHomeWidgets) {
  // Renders at scale 3 and writes 12 pictures. For each widget and family, the Shanghai record is
  // drawn on 17, and the Chinese imperial record on 16 with a "-zh-imperial-16" suffix.
  render::WidgetRenderer renderer(3);
  for (const HomeWidget& widget : homeWidgets()) {
    for (auto family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium}) {
      const std::string name =
          std::string(widget.typeName) + "-" + std::string(widgets::familyName(family));
      write(renderer.renderWidget(widget.body().content(entryOf(shanghai())), environment(family)),
            name);
      write(renderer.renderWidget(widget.body().content(entryOf(shanghaiInChinese())),
                                  environment(family, {16, 0, 0})),
            name + "-zh-imperial-16");
    }
  }
}

}  // namespace
}  // namespace corvane::widget
