// The bundle as the widget host sees it: which widgets it lists on which system version, and
// a placed widget's archived configuration reaching the provider through the host's handle.

#include "CorvaneHomeWidgetExtension/CorvaneHomeWidgetBundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneHomeWidgetExtension/ExtensionMain.h"
#include "CorvaneHomeWidgetExtension/timeline/DynamicConfigurationIntent.h"
#include "CorvaneHomeWidgetExtension/timeline/GlobalConfig.h"
#include "CorvaneHomeWidgetExtension/timeline/Localization.h"
#include "CorvaneHomeWidgetExtension/timeline/Provider.h"
#include "platform/foundation/Bundle.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/widgets/Inspector.h"
#include "platform/widgets/OSVersion.h"
#include "tests/CorvaneHomeWidgetExtension/ExtensionFixture.h"

namespace corvane::widget {
namespace {

using widgets::OSVersion;

// Every kind the bundle can list, in the gallery's order.
const std::vector<std::string> kTableOrder = {
    "CorvaneWatchHomeWidget",
    "CorvaneSimpleHomeWidget",
    "CorvaneHomeWidget",
    "CorvaneWatchHomeWidgetSwiftChartsWidget1",
    "CorvaneWatchHomeWidgetSwiftChartsWidget2",
    "CorvaneLockScreenCharts1HomeWidget",
    "CorvaneLockScreenCharts2HomeWidget",
    "CorvaneLockScreen1HomeWidget",
    "CorvaneLockScreen2HomeWidget",
    "CorvaneLockScreen3HomeWidget",
    "CorvaneLockScreen4HomeWidget",
    "CorvaneLockScreen5HomeWidget",
    "CorvaneLockScreen6HomeWidget",
    "CorvaneLockScreen7HomeWidget",
    "CorvaneLockScreen8HomeWidget",
    "CorvaneLockScreen9HomeWidget",
    "CorvaneLockScreen10HomeWidget",
};
// The first three table entries are the home widgets, which lead the list on every system version.
const std::vector<std::string> kHomeWidgets(kTableOrder.begin(), kTableOrder.begin() + 3);

class WidgetBundleTest : public test::ExtensionTest {
 protected:
  // Puts back the 17.0 system version and drops the shared HTTP client, so neither the version a
  // case chose nor its fake transport reaches the next test.
  ~WidgetBundleTest() override {
    widgets::OSVersion::setCurrent({17, 0, 0});
    Provider::setSharedHttpClient(nullptr);
  }
  // Each widget's description, in the body's order.
  static std::vector<widgets::WidgetConfigurationDescription> infos(
      const widgets::WidgetBundleBody& body) {
    std::vector<widgets::WidgetConfigurationDescription> list;
    for (const auto& widget : body.widgets) list.push_back(widget->info());
    return list;
  }
  static std::vector<std::string> kinds(
      const std::vector<widgets::WidgetConfigurationDescription>& list) {
    std::vector<std::string> names;
    for (const auto& info : list) names.push_back(info.kind);
    return names;
  }
};

// Below 16.0 the list keeps the table's 17 slots. The three home widgets come first, followed by
// 14 placeholders with no families but the general name, description and intent type, and the
// gallery leaves the placeholders out.
TEST_F(WidgetBundleTest, belowSixteenOnlyTheHomeWidgetsAreOfferedAndPlaceholdersHoldTheRest) {
  for (OSVersion os : {OSVersion{14, 0, 0}, OSVersion{15, 7, 0}}) {
    SCOPED_TRACE(os.text());
    widgets::OSVersion::setCurrent(os);
    const widgets::WidgetBundleBody body = CorvaneHomeWidgetBundle().body();
    const auto list = infos(body);
    ASSERT_EQ(list.size(), 17u);
    std::vector<std::string> expected = kHomeWidgets;
    expected.insert(expected.end(), 14, "CorvaneLockScreenEmptyHomeWidget");
    EXPECT_EQ(kinds(list), expected);
    for (std::size_t i = 3; i < list.size(); ++i) {
      EXPECT_TRUE(list[i].supportedFamilies.empty());
      EXPECT_EQ(list[i].displayName, GlobalConfig::widgetDisplayName());
      EXPECT_EQ(list[i].description, GlobalConfig::widgetDescription());
      EXPECT_EQ(list[i].intentType, "DynamicConfigurationIntent");
    }
    EXPECT_EQ(kinds(widgets::galleryWidgets(list)), kHomeWidgets);
    // No live activity is registered on these versions.
    EXPECT_TRUE(body.activities.empty());
  }
}

// From 16.0 every slot holds its own widget (those the extension has so far), in the
// table's order, and no placeholder is left.
TEST_F(WidgetBundleTest, fromSixteenTheSlotsHoldTheirWidgetsInTheTablesOrder) {
  for (OSVersion os : {OSVersion{16, 0, 0}, OSVersion{16, 1, 0}, OSVersion{17, 0, 0}}) {
    SCOPED_TRACE(os.text());
    widgets::OSVersion::setCurrent(os);
    const auto list = infos(CorvaneHomeWidgetBundle().body());
    const std::vector<std::string> listed = kinds(list);
    // At least three kinds, so the slice below stays within the list.
    ASSERT_GE(listed.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.begin() + 3), kHomeWidgets);
    // Starting below index 0 lets the first kind pass; each later kind must sit strictly further
    // on in the table, which also rejects a kind listed twice.
    std::ptrdiff_t previous = -1;
    for (const std::string& kind : listed) {
      const auto at = std::find(kTableOrder.begin(), kTableOrder.end(), kind) - kTableOrder.begin();
      EXPECT_GT(at, previous) << kind << " out of the table's order";
      previous = at;
    }
    // From 16.0 the gallery shows every listed widget, none filtered.
    EXPECT_EQ(kinds(widgets::galleryWidgets(list)), listed);
  }
}

// The whole bundle, slot by slot, as each system version lists it.
TEST_F(WidgetBundleTest, everySlotHoldsItsKindFamiliesAndNamesForEachVersion) {
  using F = widgets::WidgetFamily;
  // What one slot must report: its kind, its families in order, its display name and its
  // description.
  struct Slot {
    std::string kind;
    std::vector<F> families;
    std::string name;
    std::string description;
  };
  const std::vector<F> home = {F::systemSmall, F::systemMedium};
  const std::vector<F> charts = {F::systemSmall, F::systemMedium, F::systemLarge,
                                 F::systemExtraLarge};
  const std::vector<F> lock = {F::accessoryCircular, F::accessoryRectangular, F::accessoryInline};
  std::vector<Slot> fromSixteen = {
      {"CorvaneWatchHomeWidget", home, GlobalConfig::widgetDisplayName(),
       GlobalConfig::widgetDescription()},
      {"CorvaneSimpleHomeWidget", home, GlobalConfig::widgetDisplayName(),
       GlobalConfig::widgetDescription()},
      {"CorvaneHomeWidget", home, GlobalConfig::widgetDisplayName(),
       GlobalConfig::widgetDescription()},
      {"CorvaneWatchHomeWidgetSwiftChartsWidget1", charts, Localization::chartsDisplayName1(),
       Localization::chartsDisplayDescription1()},
      {"CorvaneWatchHomeWidgetSwiftChartsWidget2", charts, Localization::chartsDisplayName2(),
       Localization::chartsDisplayDescription2()},
      {"CorvaneLockScreenCharts1HomeWidget",
       {F::accessoryRectangular},
       Localization::chartsDisplayName1(),
       Localization::chartsDisplayDescription1()},
      {"CorvaneLockScreenCharts2HomeWidget",
       {F::accessoryRectangular},
       Localization::chartsDisplayName2(),
       Localization::chartsDisplayDescription2()},
  };
  // The ten lock-screen slots, each named and described by its own number.
  for (int number = 1; number <= 10; ++number) {
    fromSixteen.push_back({"CorvaneLockScreen" + std::to_string(number) + "HomeWidget", lock,
                           Localization::lockScreenDisplayName(number),
                           Localization::lockScreenDisplayDescription(number)});
  }
  // Below 16.0 the same first three slots are followed by 14 placeholders: 3 + 14 = 17, the length
  // of the list from 16.0 (7 + 10).
  std::vector<Slot> belowSixteen(fromSixteen.begin(), fromSixteen.begin() + 3);
  belowSixteen.insert(belowSixteen.end(), 14,
                      Slot{"CorvaneLockScreenEmptyHomeWidget",
                           {},
                           GlobalConfig::widgetDisplayName(),
                           GlobalConfig::widgetDescription()});

  // Each version with the slots it must list and its count of live activities: 16.0 lists every
  // widget but no activity, which appears from 16.1 on.
  const struct {
    OSVersion os;
    // A reference is enough, since both vectors outlive the loop below.
    const std::vector<Slot>& slots;
    std::size_t activities;
  } versions[] = {{{14, 0, 0}, belowSixteen, 0},
                  {{15, 0, 0}, belowSixteen, 0},
                  {{16, 0, 0}, fromSixteen, 0},
                  {{16, 1, 0}, fromSixteen, 1},
                  {{17, 0, 0}, fromSixteen, 1}};
  for (const auto& version : versions) {
    SCOPED_TRACE(version.os.text());
    widgets::OSVersion::setCurrent(version.os);
    const widgets::WidgetBundleBody body = CorvaneHomeWidgetBundle().body();
    const auto list = infos(body);
    ASSERT_EQ(list.size(), version.slots.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      SCOPED_TRACE(version.slots[i].kind);
      EXPECT_EQ(list[i].kind, version.slots[i].kind);
      EXPECT_EQ(list[i].supportedFamilies, version.slots[i].families);
      EXPECT_EQ(list[i].displayName, version.slots[i].name);
      EXPECT_EQ(list[i].description, version.slots[i].description);
    }
    EXPECT_EQ(body.activities.size(), version.activities);
  }
}

// The app's own place is Shanghai, but the placed widget is set to Kyoto, whose coordinates come
// from the stored location data; the weather request must use those.
TEST_F(WidgetBundleTest, aPlacedWidgetsConfigurationReachesTheProviderThroughTheHost) {
  auto transport = std::make_shared<net::FakeHttpTransport>();
  // The provider shares one HTTP client; a fake transport lets the case answer or fail each
  // request in turn.
  Provider::setSharedHttpClient(std::make_shared<net::HttpClient>(transport));
  setAppPlace("31.2", "121.5", "Shanghai", "metric");
  setAppGroup("Key_LocationData",
              R"([{"location_city": "Kyoto", "latitude": 35.01, "longitude": 135.77}])");
  // Even with an empty main bundle directory, the started extension's main bundle reports the
  // extension's identifier.
  foundation::Bundle::setMainBundleDirectory({});
  const auto bundle = startExtension();
  EXPECT_EQ(foundation::Bundle::main().bundleIdentifier(),
            "com.corvane.app.CorvaneHomeWidgetExtension");
  const auto body = bundle->body();
  const auto& watch = body.widgets.at(0);
  EXPECT_EQ(watch->info().kind, "CorvaneWatchHomeWidget");

  DynamicConfigurationIntent kyoto;
  kyoto.setPlace(std::make_shared<Place>("Kyoto", "Kyoto"));
  std::optional<widgets::AnyTimeline> received;
  // The intent goes in archived, as the host hands it over; the completion keeps the timeline it
  // is given.
  watch->timeline(DynamicConfigurationIntent::archive(kyoto), {},
                  [&](widgets::AnyTimeline timeline) { received = std::move(timeline); });
  // Running until idle lets the provider send its first request, answered below with an access
  // token, before anything else happens.
  env.runUntilIdle();
  ASSERT_EQ(transport->requestCount(), 1u);
  transport->respondNext(200, R"({"access_token": "t"})");
  env.runUntilIdle();
  // The second request is for Kyoto's stored coordinates, 35.01 and 135.77, not Shanghai's 31.2
  // and 121.5.
  EXPECT_EQ(transport->request(1).url, GlobalConfig::weatherURL(35.01, 135.77));
  // A timed-out weather request still ends in a timeline of one entry, whose small face shows the
  // watch widget's entry view with the configured place name.
  transport->fail(1, foundation::Error{foundation::ErrorKind::Timeout, "timed out", 0});
  env.runUntilIdle();
  ASSERT_TRUE(received);
  ASSERT_EQ(received->entries.size(), 1u);
  const widgets::Inspector face(received->entries[0].view, widgets::Environment::forFamily(
                                                               widgets::WidgetFamily::systemSmall));
  EXPECT_TRUE(face.findCustom("CorvaneWatchHomeWidgetEntryView"));
  EXPECT_TRUE(face.findText("Kyoto"));
}

}  // namespace
}  // namespace corvane::widget
