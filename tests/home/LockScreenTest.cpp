// The lock page of the host with the test extension answering in this process: its first
// widgets, where they go, and the live activity the app stores drawn, redrawn on a new state,
// expanded by a tap on the strip and gone when it ends.

#include <gtest/gtest.h>

#include <filesystem>

#include "home/LiveActivityWatcher.h"
#include "home/LockScreenLayout.h"
#include "home/LockScreenViewController.h"
#include "home/PlacePickerViewController.h"
#include "home/TodayPageViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/render/ViewRenderer.h"
#include "platform/system/LiveActivityCenter.h"
#include "platform/ui/Label.h"
#include "tests/home/HostFixture.h"

namespace corvane::home {
namespace {

namespace fs = std::filesystem;
using widgets::WidgetFamily;
using Strings = std::vector<std::string>;

widgets::WidgetConfigurationDescription described(std::string kind,
                                                  std::vector<WidgetFamily> families) {
  widgets::WidgetConfigurationDescription description;
  description.kind = std::move(kind);
  description.supportedFamilies = std::move(families);
  return description;
}

TEST(LockScreenLayoutTest, theFirstWidgetsTakeOneInlineLineAndFillRowsOfOneWideAndTwoRound) {
  extensions::WidgetBundleDescription bundle;
  const std::vector<WidgetFamily> all = {WidgetFamily::accessoryCircular,
                                         WidgetFamily::accessoryRectangular,
                                         WidgetFamily::accessoryInline};
  bundle.widgets.push_back(described("Home", {WidgetFamily::systemSmall}));
  bundle.widgets.push_back(described("WideOnly1", {WidgetFamily::accessoryRectangular}));
  bundle.widgets.push_back(described("WideOnly2", {WidgetFamily::accessoryRectangular}));
  for (int i = 1; i <= 4; ++i) bundle.widgets.push_back(described("L" + std::to_string(i), all));
  bundle.widgets.push_back(described("RoundOnly", {WidgetFamily::accessoryCircular}));
  bundle.widgets.push_back(described("Placeholder", {}));
  const auto first = lockScreenFirstWidgets(bundle);
  const std::vector<std::pair<std::string, WidgetFamily>> expected = {
      {"WideOnly1", WidgetFamily::accessoryRectangular},
      {"WideOnly2", WidgetFamily::accessoryRectangular},
      {"L1", WidgetFamily::accessoryInline},
      {"L2", WidgetFamily::accessoryRectangular},
      {"L3", WidgetFamily::accessoryCircular},
      {"L4", WidgetFamily::accessoryCircular},
      {"RoundOnly", WidgetFamily::accessoryCircular}};
  EXPECT_EQ(first, expected);

  // Laid out: the inline one above the clock; rows of wide + round + round, centred, inside
  // the screen, below the clock; the card under the last row.
  std::vector<PlacedWidget> placed;
  for (int i = 0; i < 11; ++i) {
    PlacedWidget widget;
    widget.id = std::to_string(i + 1);
    widget.family = i == 0             ? WidgetFamily::accessoryInline
                    : i == 10          ? WidgetFamily::systemSmall
                    : (i - 1) % 3 == 0 ? WidgetFamily::accessoryRectangular
                                       : WidgetFamily::accessoryCircular;
    placed.push_back(widget);
  }
  const LockScreenLayout layout = layoutLockScreen(placed);
  ASSERT_TRUE(layout.inlineWidget);
  EXPECT_EQ(layout.inlineWidget->first, "1");
  EXPECT_LT(layout.inlineWidget->second.maxY(), LockScreenMetrics::kDateTop);
  ASSERT_EQ(layout.accessories.size(), 9u) << "the home-screen family has no place";
  std::vector<double> rowTops;
  for (const auto& [id, frame] : layout.accessories) {
    EXPECT_GE(frame.minY(), LockScreenMetrics::kClockTop + LockScreenMetrics::kClockHeight);
    EXPECT_GE(frame.minX(), LockScreenMetrics::kSideMargin);
    EXPECT_LE(frame.maxX(), LockScreenMetrics::kScreenWidth - LockScreenMetrics::kSideMargin);
    if (rowTops.empty() || rowTops.back() != frame.minY()) rowTops.push_back(frame.minY());
  }
  EXPECT_EQ(rowTops.size(), 3u);
  const ui::Rect first2 = layout.accessories.front().second;
  const ui::Rect last2 = layout.accessories[2].second;
  EXPECT_NEAR(first2.minX(), LockScreenMetrics::kScreenWidth - last2.maxX(), 0.01);
  EXPECT_GT(layout.cardTop, layout.accessories.back().second.maxY());
}

// The texts of the labels directly on `view`, in order.
std::vector<std::string> labelTexts(const ui::View& view) {
  std::vector<std::string> texts;
  for (const auto& child : view.subviews()) {
    const auto* label = dynamic_cast<const ui::Label*>(child.get());
    if (label && label->text()) texts.push_back(*label->text());
  }
  return texts;
}

TEST(SystemTextTest, theSystemsOwnWordsFollowTheDeviceLanguageWhateverTheProcessLocale) {
  // The tests run in the C locale at Asia/Shanghai; the clock starts on Wednesday 15
  // November 2023 there.
  testing::TestEnvironment environment;
  struct Case {
    const char* language;
    const char* date;
    const char* today;
    const char* more;
    const char* less;
    Strings sheet;  // the editing sheet's title, subtitle and empty list
    const char* cancel;
  };
  const Case cases[] = {
      {"en",
       "Wednesday, November 15",
       "Today",
       "Show more",
       "Show less",
       {"Choose a Place", "天气", "No saved places in the app"},
       "Cancel"},
      {"zh-Hans",
       "11月15日星期三",
       "今天",
       "显示更多",
       "显示更少",
       {"选择地点", "天气", "App 中没有保存的地点"},
       "取消"},
      {"zh-Hant",
       "11月15日 星期三",
       "今天",
       "顯示更多",
       "顯示更少",
       {"選擇地點", "天气", "App 中沒有儲存的地點"},
       "取消"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    foundation::Bundle::setPreferredLocalizationForTesting(c.language);
    EXPECT_EQ(LockScreenViewController::make({})->dateText(), c.date);

    const auto today = TodayPageViewController::make({});
    today->loadViewIfNeeded();
    EXPECT_EQ(labelTexts(*today->view()), (std::vector<std::string>{c.today, c.date}));
    EXPECT_EQ(today->modeButton()->currentTitle(), c.more);
    today->setDisplayMode(true, 200);
    EXPECT_EQ(today->modeButton()->currentTitle(), c.less);

    // The widget's name is the extension's word, given as it is.
    const auto sheet = PlacePickerViewController::make("天气", {}, [](const intents::INObject*) {});
    sheet->loadViewIfNeeded();
    ASSERT_FALSE(sheet->view()->subviews().empty());
    EXPECT_EQ(labelTexts(*sheet->view()->subviews().front()), c.sheet);
    EXPECT_EQ(sheet->cancelButton()->currentTitle(), c.cancel);
  }
  foundation::Bundle::setPreferredLocalizationForTesting(std::nullopt);
}

class LockScreenHostTest : public HostFixture {
 protected:
  void poll() { environment.advance(LiveActivityWatcher::kPollSeconds); }
};

TEST_F(LockScreenHostTest, theLockPageShowsItsAccessoriesAndFollowsTheAppsLiveActivity) {
  auto& center = system::LiveActivityCenter::shared();
  const auto activity = center.request("TestActivityAttributes", json::Value::object(),
                                       json::Value::object({{"text", "one"}}));
  ASSERT_TRUE(activity.ok());
  startHost("lock");
  ASSERT_TRUE(host->lockScreen());
  EXPECT_FALSE(host->homeScreen());
  const auto lock = host->lockScreen();

  // Only the accessory widget, round; kept under the lock page.
  const auto& placed = host->store().widgets("lock");
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].kind, "TestAccessoryWidget");
  EXPECT_EQ(placed[0].family, WidgetFamily::accessoryCircular);
  EXPECT_FALSE(host->store().hasPage("home"));
  ASSERT_TRUE(lock->widgetView(placed[0].id));
  EXPECT_TRUE(lock->widgetView(placed[0].id)->image());
  window->tap(lock->widgetView(placed[0].id)->convertToView({36, 36}, nullptr));
  environment.runUntilIdle();
  EXPECT_EQ(opened, Strings{"corvane6499000001://"});

  // The app's activity: the card and the compact strip; a tap on the strip expands it.
  EXPECT_EQ(lock->cardTexts(), Strings{"card one"});
  EXPECT_FALSE(lock->cardView()->isHidden());
  EXPECT_EQ(lock->islandTexts(), (Strings{"lead one", "trail"}));
  EXPECT_FALSE(lock->islandExpanded());
  const double compactWidth = lock->islandView()->frame().width();
  window->tap(lock->islandView()->convertToView({5, 5}, nullptr));
  environment.runUntilIdle();
  EXPECT_TRUE(lock->islandExpanded());
  EXPECT_GT(lock->islandView()->frame().width(), compactWidth);
  EXPECT_TRUE(fs::exists(environment.deviceDir() / "shots" / "activity-lockScreen.png"));
  fs::create_directories(CORVANE_TEST_OUTPUT_DIR);
  EXPECT_TRUE(render::renderToPng(*window, fs::path(CORVANE_TEST_OUTPUT_DIR) / "lock-screen.png"));

  // A new state from the app redraws it.
  center.update(activity->id, json::Value::object({{"text", "two"}}));
  environment.runUntilIdle();
  poll();
  environment.runUntilIdle();
  EXPECT_EQ(lock->cardTexts(), Strings{"card two"});

  // Ended, it goes.
  center.end(activity->id, std::nullopt, system::ActivityDismissalPolicy::Default);
  environment.runUntilIdle();
  poll();
  environment.runUntilIdle();
  EXPECT_TRUE(lock->cardTexts().empty());
  EXPECT_TRUE(lock->cardView()->isHidden());
  EXPECT_TRUE(lock->islandView()->isHidden());
}

// The lock page has no sheet of places: an edit a script asks for there is left alone (it used
// to reach for the home screen's sheet and stop the host).
TEST_F(LockScreenHostTest, anEditAskedOnTheLockPageIsLeftAlone) {
  installIntents();
  startHost("lock");
  const auto placed = host->store().widgets("lock");
  ASSERT_FALSE(placed.empty());
  host->editWidget(placed[0].id, "Kyoto");
  environment.runUntilIdle();
  EXPECT_TRUE(places->archives.empty());
  EXPECT_EQ(PlacedWidgetStore::load().widgets("lock"), placed);
}

}  // namespace
}  // namespace corvane::home
