// The live activity as the extension draws it: the record of a state, the card by system
// version and container background, every region of the Dynamic Island, the widget the bundle
// hands the host (the app's JSON in, views out), and pictures to look at.

#include "CorvaneHomeWidgetExtension/liveactivity/CorvaneLiveActivityWidget.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CorvaneHomeWidgetExtension/CorvaneHomeWidgetBundle.h"
#include "platform/render/WidgetRenderer.h"
#include "platform/widgets/Inspector.h"
#include "platform/widgets/NamedColor.h"
#include "platform/widgets/WidgetBundle.h"
#include "tests/CorvaneHomeWidgetExtension/ExtensionFixture.h"

namespace corvane::widget {
namespace {

namespace fs = std::filesystem;
using widgets::ActivityPresentation;
using widgets::DynamicIsland;
using widgets::DynamicIslandRegionPosition;
using widgets::Environment;
using widgets::InspectedNode;
using widgets::Inspector;
using widgets::NodeKind;
using widgets::OSVersion;
using widgets::View;
using widgets::WidgetFamily;
using State = ActivityAttributes::ContentState;
using Strings = std::vector<std::string>;

// 19 distinct values, as the app fills a state (range with blanks, empty aqi, "0" uv).
State osloState() {
  // The city differs from the location, so a view drawing one cannot pass for the other.
  State s;
  s.latitude = "59.9";
  s.longitude = "10.7";
  s.temperatureUint = "metric";
  s.location = "Oslo";
  s.temperature = "24";
  s.humidity = "61 %";
  s.rain = "40 % + 0.2";
  s.temperatureRange = "18 ~ 28";
  s.wind = "SW 9";
  s.aqi = "";
  s.city = "Christiania";
  s.icon = "031-sun";
  s.iconSFSymbols = "sun-symbol";
  s.feellike = "25";
  s.tempMax = "28.0";
  s.tempMin = "18.0";
  s.weatherPhrase = "Fair";
  s.uv = "0";
  s.rainPop = "7";
  return s;
}

// The context carries the state and a default-constructed second member.
ActivityContext contextOf(State state) {
  return ActivityContext{std::move(state), {}};
}

// The OS version and background flag are set on a plain environment, which then serves as the base
// for the presentation's environment.
Environment presentationEnvironment(ActivityPresentation presentation, OSVersion os = {17, 0, 0},
                                    bool shown = true) {
  Environment base;
  base.osVersion = os;
  base.showsWidgetContainerBackground = shown;
  return widgets::activityEnvironment(presentation, base);
}

// Names come back in tree order, so comparing with a one-element list also requires that exactly
// one image exists.
std::vector<std::string> imagesOf(const Inspector& inspector) {
  std::vector<std::string> names;
  for (const InspectedNode& image : inspector.findAll(NodeKind::image)) {
    names.push_back(image.imageName());
  }
  return names;
}

// The optional region is dereferenced unchecked, so callers ask only for positions the island
// defines.
View region(const DynamicIsland& island, DynamicIslandRegionPosition position) {
  return *island.expandedRegion(position);
}

class LiveActivityTest : public test::ExtensionTest {
 protected:
  // Some tests change the current OS version; resetting it to 17.0.0 after each test gives the
  // next test the usual version.
  ~LiveActivityTest() override { widgets::OSVersion::setCurrent({17, 0, 0}); }
};

TEST_F(LiveActivityTest, theRecordOfAStateHoldsEachFieldUnderItsOwnName) {
  State state;
  // Index i and key name k give "v<i><k>", so every field holds a distinct value and a field
  // copied into the wrong member is caught.
  for (std::size_t i = 0; i < State::kFieldCount; ++i) {
    const auto key = static_cast<State::CodingKeys>(i);
    state.field(key) = "v" + std::to_string(i) + std::string(State::keyName(key));
  }
  const CorvaneWidgetData d = widgetData(state);
  const std::vector<std::pair<const std::string*, State::CodingKeys>> fields = {
      {&d.latitude, State::CodingKeys::latitude},
      {&d.longitude, State::CodingKeys::longitude},
      {&d.temperatureUint, State::CodingKeys::temperatureUint},
      {&d.location, State::CodingKeys::location},
      {&d.temperature, State::CodingKeys::temperature},
      {&d.humidity, State::CodingKeys::humidity},
      {&d.rain, State::CodingKeys::rain},
      {&d.temperatureRange, State::CodingKeys::temperatureRange},
      {&d.wind, State::CodingKeys::wind},
      {&d.aqi, State::CodingKeys::aqi},
      {&d.city, State::CodingKeys::city},
      {&d.icon, State::CodingKeys::icon},
      {&d.iconSFSymbols, State::CodingKeys::iconSFSymbols},
      {&d.feellike, State::CodingKeys::feellike},
      {&d.tempMax, State::CodingKeys::tempMax},
      {&d.tempMin, State::CodingKeys::tempMin},
      {&d.weatherPhrase, State::CodingKeys::weatherPhrase},
      {&d.uv, State::CodingKeys::uv},
      {&d.rainPop, State::CodingKeys::rainPop},
  };
  // The list must cover every key, so a state field added without a matching record member fails
  // here.
  ASSERT_EQ(fields.size(), State::kFieldCount);
  for (const auto& [field, key] : fields) EXPECT_EQ(*field, state.field(key));
}

TEST_F(LiveActivityTest, theIslandsRegionsShowTheirFieldsInTheirFonts) {
  const State state = osloState();
  const DynamicIsland island = corvaneDynamicIsland(contextOf(state));
  const Environment e = presentationEnvironment(ActivityPresentation::expanded);

  // Four expanded regions, all at priority 0, with the keyline tinted by the same named blue as
  // the home widgets.
  ASSERT_EQ(island.expandedRegions().size(), 4u);
  for (const auto& r : island.expandedRegions()) EXPECT_EQ(r.priority, 0);
  EXPECT_EQ(island.keylineTintColor(), widgets::NamedColor::named("color_blue"));

  const Inspector leading(region(island, DynamicIslandRegionPosition::leading), e);
  ASSERT_TRUE(leading.find(NodeKind::label));
  EXPECT_EQ(leading.texts(), Strings{"Fair"});
  EXPECT_EQ(leading.findText("Fair")->font(), widgets::Font::custom("Minecraft", 24));
  // Pictures asked at 18, 8, 13 and 6 points are framed at the 16 their pixels are drawn at.
  EXPECT_EQ(leading.findImage("031-sun")->ancestor(NodeKind::frame)->frameSpec().width, 16);

  const Inspector trailing(region(island, DynamicIslandRegionPosition::trailing), e);
  EXPECT_EQ(trailing.texts(), Strings{"24"});
  EXPECT_EQ(trailing.findText("24")->font(), widgets::Font::custom("Minecraft", 24));
  EXPECT_EQ(imagesOf(trailing), Strings{"031-celsius"});
  EXPECT_EQ(trailing.findImage("031-celsius")->ancestor(NodeKind::frame)->frameSpec().width, 16);

  EXPECT_EQ(region(island, DynamicIslandRegionPosition::center).kind(), NodeKind::empty);

  const Inspector bottom(region(island, DynamicIslandRegionPosition::bottom), e);
  EXPECT_EQ(bottom.findText("Oslo")->font(), widgets::Font::custom("Minecraft", 15));
  EXPECT_TRUE(bottom.findCustom("HomeWidgetWatchFeellikeView"));
  EXPECT_TRUE(bottom.findText("25"));
  std::vector<double> maxWidths;
  // In tree order the bottom region's two flexible frames cap the width at 90 and 160 and both
  // heights at 40. A frame with no maximum width is recorded as -1 and fails the comparison.
  for (const auto& frame : bottom.findAll(NodeKind::flexibleFrame)) {
    maxWidths.push_back(frame.frameSpec().maxWidth.value_or(-1));
    EXPECT_EQ(frame.frameSpec().maxHeight, 40);
  }
  EXPECT_EQ(maxWidths, (std::vector<double>{90, 160}));

  const Inspector compactLeading(island.compactLeading(), e);
  EXPECT_EQ(compactLeading.findText("Fair")->font(), widgets::Font::custom("Minecraft", 14));
  EXPECT_EQ(compactLeading.findImage("031-sun")->ancestor(NodeKind::frame)->frameSpec().width, 16);

  // Minimal is the compact trailing view: the temperature and the unit sign.
  const Inspector compactTrailing(island.compactTrailing(), e);
  const Inspector minimal(island.minimal(), e);
  for (const Inspector* view : {&compactTrailing, &minimal}) {
    EXPECT_EQ(view->texts(), Strings{"24"});
    EXPECT_EQ(view->findText("24")->font(), widgets::Font::custom("Minecraft", 14));
    EXPECT_EQ(imagesOf(*view), Strings{"031-celsius"});
    EXPECT_EQ(view->findImage("031-celsius")->ancestor(NodeKind::frame)->frameSpec().width, 16);
  }
}

TEST_F(LiveActivityTest, chineseTextsTakeZpixAndTheIslandsTemperatureStaysMinecraft) {
  State state = osloState();
  state.weatherPhrase = "晴";
  state.location = "奥斯陆";
  state.temperature = "二十";  // odd, but the temperature's font never changes
  const DynamicIsland island = corvaneDynamicIsland(contextOf(state));
  const Environment e = presentationEnvironment(ActivityPresentation::expanded);
  // Zpix applies to Chinese text in the phrase and the location at each region's own size (24, 14,
  // 15). The temperature keeps Minecraft at 24 and 14 even when it holds Chinese characters.
  EXPECT_EQ(
      Inspector(region(island, DynamicIslandRegionPosition::leading), e).findText("晴")->font(),
      widgets::Font::custom("Zpix", 24));
  EXPECT_EQ(Inspector(island.compactLeading(), e).findText("晴")->font(),
            widgets::Font::custom("Zpix", 14));
  EXPECT_EQ(
      Inspector(region(island, DynamicIslandRegionPosition::bottom), e).findText("奥斯陆")->font(),
      widgets::Font::custom("Zpix", 15));
  EXPECT_EQ(
      Inspector(region(island, DynamicIslandRegionPosition::trailing), e).findText("二十")->font(),
      widgets::Font::custom("Minecraft", 24));
  EXPECT_EQ(Inspector(island.minimal(), e).findText("二十")->font(),
            widgets::Font::custom("Minecraft", 14));
}

TEST_F(LiveActivityTest, theUnitSignIsFahrenheitOnlyForImperialWhereverTheActivityShows) {
  // Checked everywhere the unit sign appears: the trailing region, compact trailing, minimal and
  // the lock-screen card. Only exact "imperial" gives Fahrenheit.
  for (auto [unit, image] :
       {std::pair{"imperial", "031-fahrenheit"}, std::pair{"", "031-celsius"},
        std::pair{"metric", "031-celsius"}, std::pair{"Imperial", "031-celsius"}}) {
    SCOPED_TRACE(unit);
    State state = osloState();
    state.temperatureUint = unit;
    const ActivityContext context = contextOf(state);
    const DynamicIsland island = corvaneDynamicIsland(context);
    const Environment e = presentationEnvironment(ActivityPresentation::expanded);
    EXPECT_TRUE(
        Inspector(region(island, DynamicIslandRegionPosition::trailing), e).findImage(image));
    EXPECT_TRUE(Inspector(island.compactTrailing(), e).findImage(image));
    EXPECT_TRUE(Inspector(island.minimal(), e).findImage(image));
    EXPECT_TRUE(Inspector(LockScreenLiveActivityView{context},
                          presentationEnvironment(ActivityPresentation::lockScreen))
                    .findImage(image));
  }
}

TEST_F(LiveActivityTest, theCardsLayerFollowsTheSystemAndItsFamilyDecidesTheDetails) {
  const ui::Color blue = widgets::NamedColor::named("color_blue");
  struct Case {
    const char* what;
    OSVersion os;
    bool shown;
    ui::Color layer;
  };
  // The blue layer stays through 16.1 whether or not the background is reported, and from 17 it
  // clears only when the container is hidden. Unlike the home widgets, the card never has a
  // background node or a container background.
  const Case cases[] = {
      {"16.1", {16, 1, 0}, true, blue},
      {"16.1, no container background reported", {16, 1, 0}, false, blue},
      {"17 shown", {17, 0, 0}, true, blue},
      {"17 hidden", {17, 0, 0}, false, ui::Color::clear()},
  };
  const ActivityContext context = contextOf(osloState());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Inspector card(LockScreenLiveActivityView{context},
                         presentationEnvironment(ActivityPresentation::lockScreen, c.os, c.shown));
    const auto stack = card.find(NodeKind::zStack);
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->child(0).color(), c.layer);
    EXPECT_FALSE(card.tree().containerBackground());
    EXPECT_FALSE(card.find(NodeKind::background));
    for (const auto& text : card.findAll(NodeKind::text)) {
      EXPECT_EQ(text.foregroundColor(), ui::Color::white());
    }
  }
  // The details column only where the family is systemMedium.
  for (WidgetFamily family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium,
                              WidgetFamily::accessoryRectangular}) {
    // The family is set after the presentation environment is built, so the family alone decides
    // whether the details column appears. Location and temperature appear in all three families.
    Environment e = presentationEnvironment(ActivityPresentation::lockScreen);
    e.widgetFamily = family;
    const Inspector card(LockScreenLiveActivityView{context}, e);
    EXPECT_EQ(card.findImage("031-humidity").has_value(), family == WidgetFamily::systemMedium);
    EXPECT_TRUE(card.findText("Oslo"));
    EXPECT_TRUE(card.findText("24"));
  }
}

// The bundle's activity widget as the host uses it: the app's JSON in, the views out; a state
// that does not decode gives nothing; the widget is there from 16.1.
TEST_F(LiveActivityTest, theBundleHandsTheHostTheActivityFromSixteenOne) {
  // The current version is read when body() runs, so a fresh bundle is built after each version
  // change.
  widgets::OSVersion::setCurrent({16, 0, 0});
  EXPECT_TRUE(CorvaneHomeWidgetBundle().body().activities.empty());
  widgets::OSVersion::setCurrent({16, 1, 0});
  const auto activities = CorvaneHomeWidgetBundle().body().activities;
  ASSERT_EQ(activities.size(), 1u);
  const auto& widget = *activities.front();
  EXPECT_EQ(widget.attributesType(), "CorvaneLiveActivityAttributes");

  // The same encoded text must produce both the lock-screen card and the island.
  const std::string json = *osloState().encodeText();
  const auto card = widget.lockScreenView(json);
  ASSERT_TRUE(card);
  const Inspector drawn(*card, presentationEnvironment(ActivityPresentation::lockScreen));
  EXPECT_TRUE(drawn.findCustom("LockScreenLiveActivityView"));
  EXPECT_TRUE(drawn.findText("24"));
  const auto island = widget.dynamicIsland(json);
  ASSERT_TRUE(island);
  EXPECT_EQ(Inspector(island->minimal(), Environment{}).texts(), Strings{"24"});

  // An empty text, an empty object, an array, and an object with only the temperature given as a
  // number all fail to decode, and both views come back empty.
  for (const char* bad : {"", "{}", "[]", R"({"temperature": 24})"}) {
    EXPECT_FALSE(widget.lockScreenView(bad)) << bad;
    EXPECT_FALSE(widget.dynamicIsland(bad)) << bad;
  }
  // Extra keys are ignored.
  json::Value extra = osloState().encode();
  extra.set("note", json::Value("x"));
  EXPECT_TRUE(widget.lockScreenView(*extra.renderCompact()));
}

TEST_F(LiveActivityTest, theCardAndTheIslandAsDrawn) {
  const fs::path dir = CORVANE_TEST_OUTPUT_DIR;
  fs::create_directories(dir);
  // Renders at scale 2 the lock-screen card and the three island presentations, for Oslo and for a
  // Chinese imperial variant: eight pictures, each named after its presentation and state.
  render::WidgetRenderer renderer(2);
  State chinese = osloState();
  chinese.location = "奥斯陆";
  chinese.weatherPhrase = "晴";
  chinese.temperatureUint = "imperial";
  for (const auto& [name, state] :
       {std::pair{"oslo", osloState()}, std::pair{"chinese", chinese}}) {
    const ActivityContext context = contextOf(state);
    ASSERT_TRUE(renderer
                    .renderActivityCard(LockScreenLiveActivityView{context},
                                        presentationEnvironment(ActivityPresentation::lockScreen))
                    .writePng(dir / (std::string("live-activity-card-") + name + ".png"))
                    .ok());
    const DynamicIsland island = corvaneDynamicIsland(context);
    // Each presentation gets its own environment from presentationEnvironment, with the default
    // 17.0.0 and the background shown.
    for (auto [presentation, label] : {std::pair{ActivityPresentation::expanded, "expanded"},
                                       std::pair{ActivityPresentation::compact, "compact"},
                                       std::pair{ActivityPresentation::minimal, "minimal"}}) {
      ASSERT_TRUE(
          renderer.renderDynamicIsland(island, presentation, presentationEnvironment(presentation))
              .writePng(dir / (std::string("live-activity-") + label + "-" + name + ".png"))
              .ok());
    }
  }
}

}  // namespace
}  // namespace corvane::widget
