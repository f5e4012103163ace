// The home screen host with the test extension answering in this process: first start, the
// pictures, a tap that opens the app, a long press, the app's reload request, a later start.

#include <gtest/gtest.h>

#include <filesystem>

#include "home/PlacePickerViewController.h"
#include "home/ReloadWatcher.h"
#include "platform/foundation/Console.h"
#include "platform/render/ViewRenderer.h"
#include "platform/widgets/WidgetCenter.h"
#include "tests/home/HostFixture.h"

namespace corvane::home {
namespace {

namespace fs = std::filesystem;
using widgets::WidgetFamily;

// Runs the host against the fixture's channels, except that the widget extension's channels can be
// made to fail their first describe requests.
class HomeHostTest : public HostFixture {
 protected:
  std::shared_ptr<extensions::ExtensionChannel> channelFor(
      const extensions::ExtensionBundleInfo& bundle) override {
    auto channel = HostFixture::channelFor(bundle);
    // Channels of the intents service, and every channel while failedDescribes is 0, are the
    // fixture's own; any other is wrapped so that its first failedDescribes "describe" requests
    // fail.
    if (bundle.point == "intents-service" || failedDescribes == 0) return channel;
    return std::make_shared<FailingFirstChannel>(channel, "describe", failedDescribes);
  }

  // The widget's point (79, 79), given in window coordinates, which is what the window's tap,
  // touch and click calls take.
  ui::Point centerOf(const std::string& id) const {
    auto view = host->homeScreen()->widgetView(id);
    return view->convertToView({79, 79}, nullptr);
  }

  // Set before startHost(), because channelFor reads it when the channels are made.
  int failedDescribes = 0;
};

// Only the systemSmall and systemMedium families are placed: TestClockWidget gets both, and
// TestOnceWidget gets only systemSmall.
TEST_F(HomeHostTest, firstStartPlacesEachHomeWidgetInEachFamilyAndShowsTheirEntries) {
  startHost();
  ASSERT_TRUE(host->widgetExtension());
  EXPECT_EQ(host->widgetExtension()->identifier, "com.corvane.tests.TestExtension");
  std::vector<std::pair<std::string, WidgetFamily>> placed;
  for (const auto& widget : host->store().widgets("home"))
    placed.emplace_back(widget.kind, widget.family);
  const std::vector<std::pair<std::string, WidgetFamily>> expected = {
      {"TestClockWidget", WidgetFamily::systemSmall},
      {"TestClockWidget", WidgetFamily::systemMedium},
      {"TestOnceWidget", WidgetFamily::systemSmall}};
  EXPECT_EQ(placed, expected) << "no accessory and no widget without a family";
  EXPECT_TRUE(fs::exists(PlacedWidgetStore::path()));

  for (const auto& widget : host->store().widgets("home")) {
    SCOPED_TRACE(widget.id);
    auto view = host->homeScreen()->widgetView(widget.id);
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->hasPicture());
    // The fourth text shown is the entry's own, from the first entry of the timeline.
    ASSERT_EQ(view->shownTexts().size(), 4u);
    EXPECT_EQ(view->shownTexts()[3], "entry 0");
    EXPECT_TRUE(fs::exists(environment.deviceDir() / "shots" /
                           ("widget-" + widget.id + "-" + widget.kind + "-" +
                            std::string(familyName(widget.family)) + ".png")));
  }
  EXPECT_EQ(host->homeScreen()->pageCount(), 1);
  // For people to look at.
  fs::create_directories(CORVANE_TEST_OUTPUT_DIR);
  EXPECT_TRUE(render::renderToPng(*window, fs::path(CORVANE_TEST_OUTPUT_DIR) / "home-screen.png"));
}

// Widget 2 is tapped once and opens the app's URL; widget 1 is held for kLongPressSeconds and then
// let go, which is no tap, so it only asks to edit and opens nothing.
TEST_F(HomeHostTest, aTapOpensTheAppAndALongPressAsksToEdit) {
  startHost();
  foundation::ConsoleCapture console;
  window->tap(centerOf("2"));
  environment.runUntilIdle();
  EXPECT_EQ(opened, std::vector<std::string>{"corvane6499000001://"});

  window->touchDown(centerOf("1"));
  environment.advance(WidgetView::kLongPressSeconds);
  window->touchUp(centerOf("1"));
  environment.runUntilIdle();
  EXPECT_EQ(opened.size(), 1u) << "a long press is no tap";
  EXPECT_TRUE(
      console.contains("widget 1 (TestClockWidget) cannot be edited: no intents extension"));

  // A right click asks the same at once, and opens nothing either.
  console.clear();
  EXPECT_TRUE(window->secondaryClickAt(centerOf("2")));
  environment.runUntilIdle();
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_TRUE(
      console.contains("widget 2 (TestClockWidget) cannot be edited: no intents extension"));
}

// Without installIntents() there would be no picker, only the "no intents extension" line.
TEST_F(HomeHostTest, aLongPressOffersThePlacesAndTheChoiceRedrawsTheWidget) {
  installIntents();
  startHost();
  ASSERT_EQ(host->scheduler()->status("1").timelineRequests, 1);

  window->touchDown(centerOf("1"));
  environment.advance(WidgetView::kLongPressSeconds);
  window->touchUp(centerOf("1"));
  environment.runUntilIdle();
  auto picker = std::dynamic_pointer_cast<PlacePickerViewController>(
      host->homeScreen()->presentedViewController());
  ASSERT_TRUE(picker);
  ASSERT_EQ(picker->options().size(), 2u);
  EXPECT_TRUE(fs::exists(environment.deviceDir() / "shots" / "edit-widget-1.png"));
  fs::create_directories(CORVANE_TEST_OUTPUT_DIR);
  ASSERT_TRUE(
      render::renderToPng(*window, fs::path(CORVANE_TEST_OUTPUT_DIR) / "edit-widget.png", 1).ok());

  // Choosing option 1 (Kyoto) closes the picker and stores the configuration, both in memory and
  // in the file. Only widget 1 then asks for a second timeline (1 to 2), while widget 2 stays at
  // 1.
  picker->optionButton(1)->sendActions(ui::ControlEvent::touchUpInside);
  environment.runUntilIdle();
  EXPECT_FALSE(host->homeScreen()->presentedViewController());
  const PlacedWidget* edited = host->store().find("1");
  ASSERT_TRUE(edited);
  EXPECT_NE(edited->configuration.find(R"("identifier":"Kyoto")"), std::string::npos);
  EXPECT_EQ(PlacedWidgetStore::load().find("1")->configuration, edited->configuration);
  EXPECT_EQ(host->scheduler()->status("1").timelineRequests, 2);
  EXPECT_EQ(host->scheduler()->status("2").timelineRequests, 1);

  // The next edit starts from the stored configuration.
  window->touchDown(centerOf("1"));
  environment.advance(WidgetView::kLongPressSeconds);
  window->touchUp(centerOf("1"));
  environment.runUntilIdle();
  // The picker is handed the stored archive each time, so the second archive it gets is the
  // configuration chosen before.
  ASSERT_EQ(places->archives.size(), 2u);
  EXPECT_EQ(places->archives[1], edited->configuration);
}

// Trace with 2 failures: describe fails at start and a retry comes in 1 s; it fails again at t=1
// and the next retry comes in 2 s. At t=2.5 there is still no page, and at t=3 the third describe
// succeeds and the widgets are placed.
TEST_F(HomeHostTest, anExtensionThatFailsToDescribeItsWidgetsIsAskedAgainAtDoublingWaits) {
  failedDescribes = 2;
  foundation::ConsoleCapture console;
  startHost();
  EXPECT_FALSE(host->store().hasPage("home"));
  EXPECT_TRUE(
      console.contains("did not describe its widgets: the process ended; asking again "
                       "in 1 s"));
  environment.advance(1);
  EXPECT_TRUE(console.contains("asking again in 2 s"));
  environment.advance(1.5);
  EXPECT_FALSE(host->store().hasPage("home"));
  environment.advance(0.5);
  ASSERT_TRUE(host->store().hasPage("home"));
  EXPECT_FALSE(host->store().widgets("home").empty());
  for (const auto& widget : host->store().widgets("home")) {
    EXPECT_GE(host->scheduler()->status(widget.id).timelineRequests, 1) << widget.id;
  }
}

// The reload request comes in through ReloadWatcher's poll, so one poll period later every placed
// widget has asked for its second timeline.
TEST_F(HomeHostTest, followsTheAppsReloadRequestsAndKeepsThePlacementOnTheNextStart) {
  startHost();
  const auto firstPlacement = host->store().widgets("home");
  widgets::WidgetCenter::shared().reloadAllTimelines();  // as the app does, from its process
  environment.advance(ReloadWatcher::kPollSeconds);
  for (const auto& widget : firstPlacement) {
    EXPECT_EQ(host->scheduler()->status(widget.id).timelineRequests, 2) << widget.id;
  }

  // Stopping before the reset lets the second start find the file the first one wrote, and it must
  // place exactly the same widgets again.
  host->stop();
  host.reset();
  startHost();
  EXPECT_EQ(host->store().widgets("home"), firstPlacement);
}

}  // namespace
}  // namespace corvane::home
