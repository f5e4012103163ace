// The ten lock-screen widgets: one table across all of them (identity, families, and what each
// face shows of one record), the frame they share (the family choice, the clear background,
// numbers read from text, whole-number texts), faces that must draw whatever the record holds,
// and pictures to look at (build/test-output/widget-extension).

#include "CorvaneHomeWidgetExtension/lock/LockScreenWidgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "CorvaneHomeWidgetExtension/timeline/Localization.h"
#include "CorvaneHomeWidgetExtension/timeline/SampleWidgetData.h"
#include "platform/json/Value.h"
#include "platform/render/WidgetRenderer.h"
#include "platform/widgets/Inspector.h"
#include "tests/CorvaneHomeWidgetExtension/ExtensionFixture.h"
#include "tests/platform/widgets/WidgetTestSupport.h"

namespace corvane::widget {
namespace {

namespace fs = std::filesystem;
using widgets::Environment;
using widgets::GaugeValue;
using widgets::InspectedNode;
using widgets::Inspector;
using widgets::NodeKind;
using widgets::OSVersion;
using widgets::View;
using widgets::WidgetFamily;
using widgets::WidgetRenderingMode;

// Short names for the three accessory families, which are the only families each lock-screen
// configuration is expected to list as supported.
constexpr WidgetFamily kCircular = WidgetFamily::accessoryCircular;
constexpr WidgetFamily kRectangular = WidgetFamily::accessoryRectangular;
constexpr WidgetFamily kInline = WidgetFamily::accessoryInline;

// A distinct value in every field, so a face that shows the wrong field is caught.
CorvaneWidgetData oslo() {
  CorvaneWidgetData d;
  d.latitude = "59.9";
  d.longitude = "10.7";
  d.temperatureUint = "metric";
  d.location = "Oslo";
  // 23.6 lies between tempMin 18.2 and tempMax 27.9, so the temperature gauge has a fraction
  // strictly inside 0..1. Its whole-degree texts (23, 18, 27) also differ from the rounded values
  // (24, 18, 28), so the table can tell the two apart.
  d.temperature = "23.6";
  d.humidity = "61 %";
  d.rain = "40 % + 0.2";
  d.temperatureRange = "18~28";
  d.wind = "SW 9";
  d.aqi = "42";
  d.city = "Christiania";
  d.icon = "031-sun";
  d.iconSFSymbols = "sun.max";
  d.feellike = "25";
  d.tempMax = "27.9";
  d.tempMin = "18.2";
  d.weatherPhrase = "Fair";
  d.uv = "6";
  d.rainPop = "40";
  return d;
}

// Wraps a record in an entry with a fixed timestamp, so every face in a test is built from the
// same entry. No test here reads the date.
SimpleEntry lockEntryOf(CorvaneWidgetData data) {
  SimpleEntry entry;
  entry.date = 1'700'000'000;
  entry.data = std::move(data);
  return entry;
}

// Starts from the family's own environment, then overrides only the OS version and rendering mode.
// The defaults of 17.0.0 and vibrant are what the table's expectations assume; other tests pass
// {16, 4, 0} or another mode to reach the other branches.
Environment lockEnvironment(WidgetFamily family, OSVersion os = {17, 0, 0},
                            WidgetRenderingMode mode = WidgetRenderingMode::vibrant) {
  Environment e = Environment::forFamily(family);
  e.osVersion = os;
  e.widgetRenderingMode = mode;
  return e;
}

// Builds widget `number`'s configuration and applies its content to an entry holding `data`. The
// family is chosen later, by the environment each Inspector is given, so one View serves all three
// faces.
View faceOf(int number, const CorvaneWidgetData& data) {
  return lockScreenConfiguration(number).content(lockEntryOf(data));
}

// "PixelPlay 25", "Minecraft 13", "Zpix 13"; "headline", "title" for text styles; "system".
std::string fontName(const widgets::Font& font) {
  // Custom fonts are named by family plus the size cut to an int, so PixelPlay at 25.0 gives
  // "PixelPlay 25". System fonts are named only by text style, and every style other than headline
  // and title collapses to "system", so system sizes are not compared.
  if (!font.isSystem()) {
    return font.family() + " " + std::to_string(static_cast<int>(font.size()));
  }
  if (font.textStyle() == widgets::TextStyle::headline) return "headline";
  if (font.textStyle() == widgets::TextStyle::title) return "title";
  return "system";
}

// Collects imageName() of every node of `kind`, in the order findAll returns them. It serves both
// image and symbol nodes, and the table compares the result as an ordered list.
std::vector<std::string> namesOf(const Inspector& face, NodeKind kind) {
  std::vector<std::string> names;
  for (const InspectedNode& node : face.findAll(kind)) names.push_back(node.imageName());
  return names;
}

// One font name per text node, in findAll order. Each table row lists fonts in the same order as
// that face's texts.
std::vector<std::string> fontsOf(const Inspector& face) {
  std::vector<std::string> fonts;
  for (const InspectedNode& text : face.findAll(NodeKind::text)) {
    fonts.push_back(fontName(text.font()));
  }
  return fonts;
}

using Strings = std::vector<std::string>;

// Expected content of one face; an empty list means none of that kind. Members are in
// aggregate-initialisation order, so table rows can leave out trailing symbols and gauge.
struct LockFace {
  Strings texts{};
  Strings fonts{};
  Strings images{};
  Strings symbols{};
  std::optional<GaugeValue> gauge{};  // nullopt: no gauge on this face
};

// One table row: the widget number 1..10 and the expectations for its circular, rectangular and
// inline faces.
struct Widget {
  int number;
  LockFace circular;
  LockFace rectangular;
  LockFace inlineFace;
};

// GaugeValue::make derives the fraction as (value - lower) / (upper - lower), as the check after
// the first table test shows.
GaugeValue gauge(double value, double lower, double upper) {
  return GaugeValue::make(value, lower, upper);
}

// Gauge of the current temperature between tempMin and tempMax: (23.6 - 18.2) / (27.9 - 18.2) =
// 5.4 / 9.7 ≈ 0.557. Widgets 1, 3, 7 and 8 share it on their circular faces.
const GaugeValue kTemperatureGauge = gauge(23.6, 18.2, 27.9);

// What each of the ten shows of oslo(), face by face.
const std::vector<Widget>& widgetTable() {
  // Function-local static, built once on first use. AQI gauges run 0..500, UV 0..12 and rain
  // 0..100 from rainPop 40. Widgets 1–3 draw the "031-sun" image while 7–10 use the "sun.max"
  // symbol. The circular faces of 2 and 9 carry no gauge.
  static const std::vector<Widget> table = {
      {1,
       {{"23.6"}, {"PixelPlay 30"}, {"031-sun"}, {}, kTemperatureGauge},
       {{"23.6°", "Fair", "Oslo"}, {"PixelPlay 25", "Minecraft 25", "Minecraft 13"}, {"031-sun"}},
       {{"23.6° Oslo"}, {"system"}}},
      {2,
       {{"23.6"}, {"PixelPlay 13"}, {"031-sun"}},
       {{"23.6°", "Oslo", "Fair"}, {"PixelPlay 25", "Minecraft 23", "Minecraft 13"}, {"031-sun"}},
       {{"Oslo 23.6°"}, {"system"}}},
      {3,
       {{"23", "18", "27"},
        {"PixelPlay 30", "PixelPlay 8", "PixelPlay 8"},
        {},
        {},
        kTemperatureGauge},
       {{"23.6°", "Fair", "Oslo"}, {"PixelPlay 25", "Minecraft 23", "Minecraft 13"}},
       {{"23.6° Fair"}, {"system"}}},
      {4,
       {{"AQI", "42"}, {"PixelPlay 8", "PixelPlay 30"}, {}, {}, gauge(42, 0, 500)},
       {{"23.6°", "Fair", "Oslo AQI 42"}, {"PixelPlay 25", "Minecraft 23", "Minecraft 13"}},
       {{"AQI 42"}, {"system"}}},
      {5,
       {{"UV", "6"}, {"PixelPlay 8", "PixelPlay 30"}, {}, {}, gauge(6, 0, 12)},
       {{"23.6°", "Fair", "Oslo UV 6"}, {"PixelPlay 25", "Minecraft 23", "Minecraft 13"}},
       {{"UV 6"}, {"system"}}},
      {6,
       {{"40"}, {"PixelPlay 30"}, {}, {"umbrella.percent.fill"}, gauge(40, 0, 100)},
       {{"23.6°", "Fair", "Oslo", "40%"},
        {"PixelPlay 25", "Minecraft 23", "Minecraft 13", "Minecraft 13"},
        {},
        {"umbrella.percent.fill"}},
       {{"40%"}, {"system"}, {}, {"umbrella.percent.fill"}}},
      {7,
       {{"23.6"}, {"system"}, {}, {"sun.max"}, kTemperatureGauge},
       {{"23°", "Fair", "H:27° L:18°"}, {"system", "headline", "system"}, {}, {"sun.max"}},
       {{"Fair 23.6°"}, {"system"}, {}, {"sun.max"}}},
      {8,
       {{"23", "18", "27"}, {"system", "system", "system"}, {}, {}, kTemperatureGauge},
       {{"23°", "Fair", "Oslo"}, {"system", "headline", "system"}, {}, {"sun.max"}},
       {{"Oslo 23.6°"}, {"system"}, {}, {"sun.max"}}},
      {9,
       {{"23.6"}, {"title"}, {}, {"sun.max"}},
       {{"Fair", "23°  (18°~27°)", "Oslo"}, {"headline", "system", "system"}, {}, {"sun.max"}},
       {{"Fair Oslo 23.6°"}, {"system"}, {}, {"sun.max"}}},
      {10,
       {{"42"}, {"system"}, {}, {"aqi.medium"}, gauge(42, 0, 500)},
       {{"Fair", "23°", "42", "Oslo"},
        {"headline", "system", "system", "system"},
        {},
        {"sun.max", "aqi.medium"}},
       {{"AQI 42"}, {"system"}, {}, {"aqi.medium"}}},
  };
  return table;
}

class LockScreenWidgetsTest : public test::ExtensionTest {
 protected:
  // Creates the output directory on every call, so the first picture needs no setup. ASSERT_TRUE
  // inside this void helper returns only from the helper, not from the calling test.
  static void write(const render::Surface& surface, const std::string& name) {
    const fs::path dir = CORVANE_TEST_OUTPUT_DIR;
    fs::create_directories(dir);
    ASSERT_TRUE(surface.writePng(dir / (name + ".png")).ok());
  }
};

// The captions AQI, UV, H: and L: appear on the faces of widgets 4, 5, 7 and 10. Each of the three
// localization tables must give each caption a non-empty text.
TEST_F(LockScreenWidgetsTest, theCaptionsHaveAnEntryInEveryTable) {
  // A missing entry still shows its key, so only the tables themselves tell.
  const std::filesystem::path tables = std::filesystem::path(std::getenv("CORVANE_RESOURCES_DIR")) /
                                       "extensions" / "CorvaneHomeWidgetExtension" / "localization";
  for (const char* table : {"en", "zh-Hans", "zh-Hant"}) {
    SCOPED_TRACE(table);
    std::ifstream in(tables / (std::string(table) + ".json"));
    // Reads the whole file into one string before parsing. The isObject assertion then stops this
    // table's checks if the result is not an object.
    const json::Value entries = json::parse(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    ASSERT_TRUE(entries.isObject());
    for (const char* caption : {"AQI", "UV", "H:", "L:"}) {
      EXPECT_FALSE(entries[caption].asText().empty()) << caption;
    }
  }
}

// For each row, checks the configuration's identity and families, then every face against the
// table. For example, widget 3 must report the kind "CorvaneLockScreen3HomeWidget".
TEST_F(LockScreenWidgetsTest, eachOfTheTenShowsItsFieldsOnItsThreeFaces) {
  const CorvaneWidgetData record = oslo();
  for (const Widget& widget : widgetTable()) {
    const std::string kind = "CorvaneLockScreen" + std::to_string(widget.number) + "HomeWidget";
    SCOPED_TRACE(kind);
    const HomeWidgetConfiguration configuration = lockScreenConfiguration(widget.number);
    const auto& info = configuration.info();
    EXPECT_EQ(info.kind, kind);
    EXPECT_EQ(info.supportedFamilies,
              (std::vector<WidgetFamily>{kCircular, kRectangular, kInline}));
    const std::string n = std::to_string(widget.number);
    // The display name and description come from numbered localization keys; the EXPECT_NE below
    // rules out a lookup that fell back to the bare key.
    EXPECT_EQ(info.displayName,
              Localization::localizedString("Widget_LockScreen_DisplayName_" + n));
    EXPECT_EQ(info.description,
              Localization::localizedString("Widget_LockScreen_DisplayDescription_" + n));
    EXPECT_NE(info.displayName, "Widget_LockScreen_DisplayName_" + n);  // the table has it
    EXPECT_EQ(info.intentType, "DynamicConfigurationIntent");

    // One View per widget, inspected under three environments; only the family changes between
    // them.
    const View face = faceOf(widget.number, record);
    for (auto [family, expected] :
         {std::pair{kCircular, &widget.circular}, std::pair{kRectangular, &widget.rectangular},
          std::pair{kInline, &widget.inlineFace}}) {
      SCOPED_TRACE(widgets::familyName(family));
      const Inspector inspector(face, lockEnvironment(family));
      // The entry view is found as a custom node named after the kind with "EntryView" appended.
      EXPECT_TRUE(inspector.findCustom(kind + "EntryView"));
      EXPECT_EQ(inspector.texts(), expected->texts);
      EXPECT_EQ(fontsOf(inspector), expected->fonts);
      EXPECT_EQ(namesOf(inspector, NodeKind::image), expected->images);
      EXPECT_EQ(namesOf(inspector, NodeKind::symbol), expected->symbols);
      const auto gaugeNode = inspector.find(NodeKind::gauge);
      // ASSERT rather than EXPECT, so a face whose gauge presence is wrong never reaches the
      // dereference of expected->gauge.
      ASSERT_EQ(gaugeNode.has_value(), expected->gauge.has_value());
      if (gaugeNode) {
        EXPECT_EQ(gaugeNode->gauge(), *expected->gauge);
        EXPECT_EQ(gaugeNode->gaugeStyle(), widgets::GaugeStyle::accessoryCircular);
      }
    }
  }
  EXPECT_NEAR(kTemperatureGauge.fraction, (23.6 - 18.2) / (27.9 - 18.2), 1e-12);
}

// Marks the layouts name beyond texts: the accentable text, the faded third rows, the lifted
// second row and centre, the icon frames and the accessory backdrop of the round badges.
TEST_F(LockScreenWidgetsTest, theRenderingHintsAndOffsetsAreWhereEachFaceNamesThem) {
  const CorvaneWidgetData record = oslo();
  for (int number = 1; number <= 10; ++number) {
    SCOPED_TRACE(number);
    const Inspector rectangular(faceOf(number, record), lockEnvironment(kRectangular));
    std::vector<std::string> accentable;
    std::vector<std::string> faded;
    for (const InspectedNode& text : rectangular.findAll(NodeKind::text)) {
      if (text.isAccentable()) accentable.push_back(text.text());
      if (text.opacity() < 1) {
        EXPECT_DOUBLE_EQ(text.opacity(), 0.6);
        faded.push_back(text.text());
      }
    }
    // Widget 2's rectangular face puts the place before the phrase, and the accent stays on the
    // place; every other widget accents the phrase "Fair".
    const std::string accent = number == 2 ? "Oslo" : "Fair";
    EXPECT_EQ(accentable, Strings{accent});
    // Widgets 1–6 have no faded text. Their last padding node, in findAll order, carries the -15
    // top offset of the second row.
    if (number <= 6) {
      EXPECT_TRUE(faded.empty());
      // The second row sits 15 points up.
      const auto lifted = rectangular.root().findAll(
          [](const InspectedNode& n) { return n.kind() == NodeKind::padding; });
      ASSERT_FALSE(lifted.empty());
      EXPECT_EQ(lifted.back().padding().top, -15);
    } else {
      // Widgets 7–10 fade exactly one text, at 0.6 opacity.
      EXPECT_EQ(faded.size(), 1u);
    }
  }
  // Icons asked at 15 (rectangular), 13 (gauge label of widget 1) and 25 (widget 2's badge),
  // framed at the whole multiple of their 16 pixels they are drawn at.
  for (auto [number, family, side] :
       {std::tuple{1, kRectangular, 16.0}, std::tuple{2, kRectangular, 16.0},
        std::tuple{1, kCircular, 16.0}, std::tuple{2, kCircular, 32.0}}) {
    const Inspector face(faceOf(number, record), lockEnvironment(family));
    // The nearest frame above the sun image holds the framed side: 15 and 13 both become 16, and
    // 25 becomes 32.
    const auto frame = face.findImage("031-sun")->ancestor(NodeKind::frame);
    EXPECT_EQ(frame->frameSpec().width, side);
    EXPECT_EQ(frame->frameSpec().height, side);
  }
  // The circular faces of 2 and 9 are the ones without a gauge. Their first z-stack must put the
  // accessory backdrop as child 0, so it is drawn beneath the rest.
  for (int number : {2, 9}) {
    const Inspector badge(faceOf(number, record), lockEnvironment(kCircular));
    const auto stack = badge.find(NodeKind::zStack);
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->child(0).kind(), NodeKind::accessoryWidgetBackground);
  }
  // Gauge centres of 3 to 6 sit 5 points up.
  for (int number : {3, 4, 5, 6}) {
    const Inspector circular(faceOf(number, record), lockEnvironment(kCircular));
    // The padding is looked up inside the gauge's current-value label, not anywhere on the face.
    const InspectedNode centre = circular.find(NodeKind::gauge)->gaugeCurrentValueLabel();
    EXPECT_EQ(centre.find(NodeKind::padding)->padding().top, -5) << number;
  }
}

// The family picks the layout; the rendering mode and the view's own sample record pick
// nothing; the background is clear whatever the system shows.
TEST_F(LockScreenWidgetsTest, theFrameChoosesByFamilyOnlyAndKeepsTheBackgroundClear) {
  CorvaneWidgetData record = oslo();
  for (int number = 1; number <= 10; ++number) {
    SCOPED_TRACE(number);
    const View face = faceOf(number, record);
    // Home-screen families are not supported, so the content must render no text, image, symbol or
    // gauge for them.
    for (WidgetFamily family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium,
                                WidgetFamily::systemLarge, WidgetFamily::systemExtraLarge}) {
      const Inspector none(face, lockEnvironment(family));
      EXPECT_TRUE(none.texts().empty());
      EXPECT_FALSE(none.find(NodeKind::image) || none.find(NodeKind::symbol) ||
                   none.find(NodeKind::gauge));
    }
    for (WidgetFamily family : {kCircular, kRectangular, kInline}) {
      const Inspector vibrant(face, lockEnvironment(family));
      // fullColor and accented are compared with vibrant by texts and gauge count only, not by
      // colours.
      for (WidgetRenderingMode mode :
           {WidgetRenderingMode::fullColor, WidgetRenderingMode::accented}) {
        const Inspector other(face, lockEnvironment(family, {17, 0, 0}, mode));
        EXPECT_EQ(other.texts(), vibrant.texts());
        EXPECT_EQ(other.findAll(NodeKind::gauge).size(), vibrant.findAll(NodeKind::gauge).size());
      }
      // 16: a clear background behind the face; 17: the clear container background, shown
      // or not.
      const Inspector sixteen(face, lockEnvironment(family, {16, 4, 0}));
      EXPECT_FALSE(sixteen.tree().containerBackground());
      const auto background = sixteen.find(NodeKind::background);
      ASSERT_TRUE(background);
      // The expectation reads the background node's second child as the clear colour.
      EXPECT_EQ(background->child(1).color(), ui::Color::clear());
      // Under OS 17 the container background is clear whether or not the system shows it, and no
      // background node is added.
      for (bool shown : {true, false}) {
        Environment e = lockEnvironment(family);
        e.showsWidgetContainerBackground = shown;
        const Inspector seventeen(face, e);
        EXPECT_EQ(seventeen.tree().containerBackground(), ui::Color::clear());
        EXPECT_FALSE(seventeen.find(NodeKind::background));
      }
    }
  }
  // The entry view's own `data` is the sample record and shows nowhere.
  auto view = makeLockScreenEntryView<CorvaneLockScreenHomeWidgetEntryView<1>>(lockEntryOf(record));
  EXPECT_EQ(view.data, sampleWidgetData());
  // Changing that field leaves the inline face at "23.6° Oslo", widget 1's inline text from the
  // entry's record, so `data` feeds no face.
  view.data.temperature = "99";
  EXPECT_EQ(Inspector(view, lockEnvironment(kInline)).texts(), Strings{"23.6° Oslo"});
}

// Checks the number read from text, the whole-degree texts and the integer labels that faces build
// from record fields.
TEST_F(LockScreenWidgetsTest, aNumberIsTheWholeTextAndAnythingElseReadsZero) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* text;
    double number;
  };
  // Signs, exponents, hex, infinities and a leading dot are read. Any surrounding whitespace, a
  // degree sign, a decimal comma or letters give 0 instead.
  const Case cases[] = {
      {"12.5", 12.5}, {"-3", -3}, {"+4", 4},  {"1e2", 100}, {"0x10", 16},     {"inf", inf},
      {"-inf", -inf}, {"", 0},    {" 12", 0}, {"12 ", 0},   {"\t1", 0},       {"\n1", 0},
      {"12°", 0},     {"1,5", 0}, {"abc", 0}, {".5", 0.5},  {"1e300", 1e300},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lockScreenNumber(c.text), c.number) << '"' << c.text << '"';
  }
  // NaN is checked apart, because it never compares equal to itself under EXPECT_EQ.
  EXPECT_TRUE(std::isnan(lockScreenNumber("nan")));

  // Whole degrees: cut toward zero; a number with no 64-bit integer keeps its stored text.
  struct Whole {
    const char* text;
    const char* shown;
  };
  // Cutting toward zero turns "-0.6" into "0", not "-0". 9.3e18 exceeds the int64 maximum of about
  // 9.22e18, so it keeps its text, while -9.2e18 fits and is printed in full. Empty or unreadable
  // text reads 0.
  const Whole wholes[] = {
      {"23.6", "23"},
      {"12.7", "12"},
      {"-0.6", "0"},
      {"-3.9", "-3"},
      {"-5.5", "-5"},
      {"", "0"},
      {"x", "0"},
      {"inf", "inf"},
      {"-inf", "-inf"},
      {"nan", "nan"},
      {"1e300", "1e300"},
      {"9.3e18", "9.3e18"},
      {"-9.2e18", "-9200000000000000000"},
  };
  for (const Whole& w : wholes) EXPECT_EQ(wholeDegrees(w.text), w.shown) << w.text;

  // Integer labels: cut toward zero through "%lld"; beyond the range they saturate.
  struct Label {
    double value;
    std::string shown;
  };
  // Integer labels give NaN as 0. Infinities and 1e300 clamp to the int64 limits rather than
  // keeping text as wholeDegrees does.
  const Label labels[] = {
      {23.9, "23"},
      {-0.5, "0"},
      {-3.7, "-3"},
      {std::nan(""), "0"},
      {inf, std::to_string(std::numeric_limits<std::int64_t>::max())},
      {-inf, std::to_string(std::numeric_limits<std::int64_t>::min())},
      {1e300, std::to_string(std::numeric_limits<std::int64_t>::max())},
  };
  for (const Label& l : labels) {
    // A default Environment suffices, because the label is a bare text view with no family layout.
    const Inspector label(integerLabel(l.value), Environment{});
    EXPECT_EQ(label.texts(), Strings{l.shown}) << l.value;
    EXPECT_EQ(label.find(NodeKind::text)->localizationKey(), "%lld");
  }
}

// Whatever the record holds, every face draws: an inverted range is ordered, a range of zero
// width stands at 0, NaN at the lower end, and numbers with no 64-bit integer give defined
// texts. Drawn through the renderer (the sanitizer build runs this too).
TEST_F(LockScreenWidgetsTest, oddNumbersInTheRecordStillDrawEveryFace) {
  struct Case {
    const char* what;
    const char* temperature;
    const char* tempMin;
    const char* tempMax;
    GaugeValue gauge;  // of the temperature gauges (1, 3, 7, 8)
    Strings centreAndEnds3;
    Strings rectangular9;
  };
  const std::string max = std::to_string(std::numeric_limits<std::int64_t>::max());
  // Worked cases: "max missing" reads "" as 0, so bounds 0..5, value 3, fraction 0.6. "Inverted"
  // (5, 0) orders to 0..5, and value 7 clamps to 5 with fraction 1, while widget 3's centre still
  // shows "7". NaN goes to the lower end, 1, with fraction 0. Inf clamps to 9 and the centre shows
  // the int64 maximum.
  const Case cases[] = {
      {"max missing",
       "3",
       "5.0",
       "",
       {3, 0, 5, 0.6},
       {"3", "0", "5"},
       {"Fair", "3°  (5°~0°)", "Oslo"}},
      {"inverted",
       "7",
       "5.0",
       "0.0",
       {5, 0, 5, 1},
       {"7", "0", "5"},
       {"Fair", "7°  (5°~0°)", "Oslo"}},
      {"no forecast", "", "", "", {0, 0, 0, 0}, {"0", "0", "0"}, {"Fair", "0°  (0°~0°)", "Oslo"}},
      {"zero width", "4", "4", "4", {4, 4, 4, 0}, {"4", "4", "4"}, {"Fair", "4°  (4°~4°)", "Oslo"}},
      {"nan", "nan", "1", "9", {1, 1, 9, 0}, {"0", "1", "9"}, {"Fair", "nan°  (1°~9°)", "Oslo"}},
      {"inf", "inf", "1", "9", {9, 1, 9, 1}, {max, "1", "9"}, {"Fair", "inf°  (1°~9°)", "Oslo"}},
      {"1e300",
       "1e300",
       "-1e300",
       "1e300",
       GaugeValue::make(1e300, -1e300, 1e300),
       {max, std::to_string(std::numeric_limits<std::int64_t>::min()), max},
       {"Fair", "1e300°  (-1e300°~1e300°)", "Oslo"}},
  };
  render::WidgetRenderer renderer(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CorvaneWidgetData record = oslo();
    record.temperature = c.temperature;
    record.tempMin = c.tempMin;
    record.tempMax = c.tempMax;
    // The AQI takes the same odd text, so the AQI faces of widgets 4 and 10 are stressed too.
    record.aqi = c.temperature;
    for (int number = 1; number <= 10; ++number) {
      SCOPED_TRACE(number);
      const View face = faceOf(number, record);
      for (WidgetFamily family : {kCircular, kRectangular, kInline}) {
        const auto e = lockEnvironment(family);
        // Inspected through the renderer's own path, so the layout checked is the one that gets
        // drawn.
        const Inspector drawn = render::WidgetRenderer::inspect(face, e);
        EXPECT_FALSE(drawn.texts().empty());
        const render::Surface surface = renderer.renderWidget(face, e);
        EXPECT_GT(surface.width(), 0);
        // Only widgets 1, 3, 7 and 8 have a temperature gauge on the circular face; the others'
        // gauges come from other fields.
        if (family == kCircular && (number == 1 || number == 3 || number == 7 || number == 8)) {
          const GaugeValue g = drawn.find(NodeKind::gauge)->gauge();
          EXPECT_EQ(g.lower, c.gauge.lower);
          EXPECT_EQ(g.upper, c.gauge.upper);
          EXPECT_EQ(g.value, c.gauge.value);
          EXPECT_EQ(g.fraction, c.gauge.fraction);
          EXPECT_LE(g.lower, g.upper);
        }
        if (family == kCircular && number == 3) {
          EXPECT_EQ(drawn.texts(), c.centreAndEnds3);
        }
        // Widget 9's rectangular face keeps the record's min~max order unsorted, for example
        // "(5°~0°)", and prints NaN and inf through their kept texts.
        if (family == kRectangular && number == 9) {
          EXPECT_EQ(drawn.texts(), c.rectangular9);
        }
      }
    }
  }
}

// With a Chinese place and phrase, the rectangular faces swap Minecraft for Zpix at the same
// sizes, and the PixelPlay temperature font is kept.
TEST_F(LockScreenWidgetsTest, chineseTextsTakeZpixAndTemperaturesKeepTheirFont) {
  CorvaneWidgetData record = oslo();
  record.location = "奥斯陆";
  record.weatherPhrase = "晴";
  struct Case {
    int number;
    Strings fonts;
  };
  const Case cases[] = {
      {1, {"PixelPlay 25", "Zpix 25", "Zpix 13"}},
      {2, {"PixelPlay 25", "Zpix 23", "Zpix 13"}},
      {3, {"PixelPlay 25", "Zpix 23", "Zpix 13"}},
      {4, {"PixelPlay 25", "Zpix 23", "Zpix 13"}},
      {6, {"PixelPlay 25", "Zpix 23", "Zpix 13", "Zpix 13"}},  // the percentage follows the place
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fontsOf(Inspector(faceOf(c.number, record), lockEnvironment(kRectangular))), c.fonts)
        << c.number;
  }
  // Only the place decides the second row's font.
  record = oslo();
  record.weatherPhrase = "晴";
  EXPECT_EQ(fontsOf(Inspector(faceOf(6, record), lockEnvironment(kRectangular))),
            (Strings{"PixelPlay 25", "Zpix 23", "Minecraft 13", "Minecraft 13"}));
}

// What a person sees on the lock screen: every face of a record as the provider writes it
// (whole temperatures, one-decimal bounds) in vibrant mode, each text whole and inside its
// face; written as pictures.
TEST_F(LockScreenWidgetsTest, theFacesAsDrawnKeepEveryTextInside) {
  CorvaneWidgetData record = oslo();
  // A whole temperature and one-decimal bounds, as the provider writes them, unlike the decimals
  // of oslo().
  record.temperature = "24";
  record.tempMin = "18.0";
  record.tempMax = "27.0";
  render::WidgetRenderer renderer(2);
  for (int number = 1; number <= 10; ++number) {
    for (WidgetFamily family : {kCircular, kRectangular, kInline}) {
      SCOPED_TRACE(std::to_string(number) + " " + std::string(widgets::familyName(family)));
      const auto e = lockEnvironment(family);
      const View face = faceOf(number, record);
      const Inspector drawn = render::WidgetRenderer::inspect(face, e);
      const ui::Size size = widgets::familySize(family);
      const ui::Rect bounds = ui::Rect::make(0, 0, size.width, size.height);
      for (const InspectedNode& text : drawn.findAll(NodeKind::text)) {
        SCOPED_TRACE(text.text());
        // Whole: as wide as the text needs on one line (nothing cut off with an ellipsis).
        const auto whole = render::WidgetRenderer::textMeasurer().measure(text.text(), text.font(),
                                                                          std::nullopt, 0);
        // Half a point of slack allows for rounding between layout and measurement.
        EXPECT_GE(text.frame().width() + 0.5, whole.size.width);
        // Each text frame must lie within one point of the family's own size.
        EXPECT_TRUE(widgets::testsupport::within(text.frame(), bounds, 1)) << text.frame().minY();
      }
      // Pictures are named "lock-" followed by the number, a dash and the family name.
      write(renderer.renderWidget(face, e),
            "lock-" + std::to_string(number) + "-" + std::string(widgets::familyName(family)));
    }
  }
}

}  // namespace
}  // namespace corvane::widget
