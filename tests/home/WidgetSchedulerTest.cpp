// A widget's timeline as the host runs it, on the virtual clock: entries shown as their dates
// come, the policy's date, the app's reloads, failures.

#include "home/WidgetScheduler.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/extensions/LocalChannel.h"
#include "platform/extensions/WidgetBundleService.h"
#include "platform/extensions/WidgetExtensionClient.h"
#include "platform/foundation/Console.h"
#include "tests/platform/extensions/TestExtension/TestWidgetBundle.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::home {
namespace {

using widgets::WidgetFamily;
// The virtual clock's starting time in seconds; the expected dates below are offsets from it.
constexpr double kStart = 1'700'000'000;

// One picture handed to the scheduler's callback: which widget, placeholder or entry, and the
// texts it shows.
struct Shown {
  std::string id;
  WidgetScheduler::PictureKind kind;
  std::vector<std::string> texts;
};

// The scheduler talks to the test widget bundle in this process through a LocalChannel. Every
// picture it produces is appended to `shown`.
class WidgetSchedulerTest : public ::testing::Test {
 protected:
  WidgetSchedulerTest() {
    registry->offerWidgetBundle(bundle);
    channel = std::make_shared<extensions::LocalChannel>(registry, "com.corvane.tests");
    scheduler = WidgetScheduler::make(
        std::make_shared<extensions::WidgetExtensionClient>(channel), {},
        [this](const PlacedWidget& widget, const extensions::DrawnWidget& picture,
               WidgetScheduler::PictureKind kind) {
          shown.push_back({widget.id, kind, picture.texts});
        });
  }

  // Every test widget is systemSmall and comes from the extension named like the channel.
  static PlacedWidget widget(std::string id, std::string kind, std::string configuration = "") {
    return {std::move(id), "com.corvane.tests", std::move(kind), WidgetFamily::systemSmall,
            std::move(configuration)};
  }
  // The entry the last picture of `id` shows ("entry 1"), or "".
  std::string lastEntry(const std::string& id) const {
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
      if (it->id == id && it->texts.size() == 4) return it->texts[3];
    }
    return "";
  }
  // How many timelines the scheduler has asked for this widget so far.
  int requests(const std::string& id) const { return scheduler->status(id).timelineRequests; }

  ~WidgetSchedulerTest() override { bundle->dropSilentRequests(); }

  testing::TestEnvironment environment{kStart};
  std::shared_ptr<testextension::TestWidgetBundle> bundle =
      std::make_shared<testextension::TestWidgetBundle>();
  std::shared_ptr<extensions::ExtensionRegistry> registry =
      std::make_shared<extensions::ExtensionRegistry>();
  std::shared_ptr<extensions::LocalChannel> channel;
  std::shared_ptr<WidgetScheduler> scheduler;
  std::vector<Shown> shown;
};

// First comes the placeholder, then entry 0. Entries are due every 60 s and the policy reloads at
// +600. So "entry 1" appears at +60 and "entry 2" at +120, then nothing until +600. At +600 a
// second request brings back "entry 0" and the next reload at +1200.
TEST_F(WidgetSchedulerTest, showsThePlaceholderThenEachEntryAsItsDateComesThenAsksAgain) {
  scheduler->setWidgets({widget("1", "TestClockWidget")});
  environment.runUntilIdle();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].kind, WidgetScheduler::PictureKind::placeholder);
  EXPECT_EQ(shown[1].kind, WidgetScheduler::PictureKind::entry);
  EXPECT_EQ(lastEntry("1"), "entry 0");
  auto status = scheduler->status("1");
  EXPECT_EQ(status.nextEventAt, kStart + 60);
  EXPECT_EQ(status.reloadAt, kStart + 600);

  environment.advance(59);
  EXPECT_EQ(lastEntry("1"), "entry 0");
  environment.advance(1);
  EXPECT_EQ(lastEntry("1"), "entry 1");
  environment.advance(60);
  EXPECT_EQ(lastEntry("1"), "entry 2");
  const auto drawsBefore = shown.size();
  environment.advance(479);
  EXPECT_EQ(shown.size(), drawsBefore) << "nothing new until the policy's date";
  EXPECT_EQ(requests("1"), 1);
  environment.advance(1);
  EXPECT_EQ(requests("1"), 2);
  EXPECT_EQ(lastEntry("1"), "entry 0") << "the new timeline's first entry";
  EXPECT_EQ(scheduler->status("1").reloadAt, kStart + 1200);
}

// At +30 one reloadAll asks both widgets, and the new timelines reset reloadAt to +630.
TEST_F(WidgetSchedulerTest, theAppsReloadAsksEveryWidgetAtOnceAndOnceMoreIfOneWasOnItsWay) {
  scheduler->setWidgets({widget("1", "TestClockWidget"), widget("2", "TestClockWidget")});
  environment.runUntilIdle();
  environment.advance(30);
  scheduler->reloadAll();
  environment.runUntilIdle();
  EXPECT_EQ(requests("1"), 2);
  EXPECT_EQ(requests("2"), 2);
  EXPECT_EQ(scheduler->status("1").reloadAt, kStart + 30 + 600) << "the new timeline's policy";

  // Two reloads before the first answer: the answer may predate the second, so one more.
  scheduler->reloadAll();
  // The second reload comes while the first request is open: it is not sent at once but once more
  // after that answer, giving 4 requests each.
  scheduler->reloadAll();
  environment.runUntilIdle();
  EXPECT_EQ(requests("1"), 4);
  EXPECT_EQ(requests("2"), 4);
}

TEST_F(WidgetSchedulerTest, followsTheConfigurationAndLetsGoOfRemovedWidgets) {
  scheduler->setWidgets({widget("1", "TestClockWidget", "place=Osaka")});
  environment.runUntilIdle();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().texts[2], "Osaka");
  scheduler->setWidgets({widget("1", "TestClockWidget", "place=Kyoto")});
  environment.runUntilIdle();
  EXPECT_EQ(shown.back().texts[2], "Kyoto");
  // A new configuration asks for a new timeline rather than reusing the old one.
  EXPECT_EQ(requests("1"), 2);

  auto service =
      std::dynamic_pointer_cast<extensions::WidgetBundleService>(registry->service("widgets"));
  ASSERT_TRUE(service);
  // Only the Kyoto timeline is held; the Osaka one was released when it was replaced.
  EXPECT_EQ(service->heldTimelines(), 1u);
  scheduler->setWidgets({});
  environment.runUntilIdle();
  EXPECT_EQ(service->heldTimelines(), 0u);
  // An hour with no widgets adds no request to the channel's six.
  environment.advance(3600);
  // The placeholder, a timeline and its draw, again for the new place, the release; no more.
  EXPECT_EQ(channel->requestCount(), 6);
}

// A host that names more widgets than the bound gets every timeline it asks for, while the
// extension keeps only those of the widgets used last: what it holds stays bounded however
// many widgets a host names.
TEST_F(WidgetSchedulerTest, theExtensionHoldsTheTimelinesOfTheWidgetsUsedLastUpToItsBound) {
  auto service =
      std::dynamic_pointer_cast<extensions::WidgetBundleService>(registry->service("widgets"));
  ASSERT_TRUE(service);
  extensions::WidgetExtensionClient client(channel);
  std::map<std::string, std::uint64_t> handles;
  // Asks the extension directly for a widget's timeline and keeps the handle it answers with.
  auto timeline = [&](const std::string& widget) {
    client.timeline(widget, "TestClockWidget", WidgetFamily::systemSmall, "",
                    [&, widget](foundation::Result<extensions::RemoteTimeline> answer) {
                      ASSERT_TRUE(answer) << answer.error().message;
                      handles[widget] = answer->handle;
                    });
    environment.runUntilIdle();
  };
  // True only when the draw answered successfully before the loop went idle; an error or no answer
  // gives false.
  auto drawn = [&](const std::string& widget) {
    std::optional<bool> done;
    client.draw(
        widget, handles.at(widget), 0, extensions::WidgetAppearance{},
        [&done](foundation::Result<extensions::DrawnWidget> picture) { done = picture.ok(); });
    environment.runUntilIdle();
    return done.value_or(false);
  };

  constexpr std::size_t kBound = extensions::WidgetBundleService::kMaxHeldTimelines;
  for (std::size_t i = 0; i < kBound; ++i) timeline(std::to_string(i));
  EXPECT_EQ(service->heldTimelines(), kBound);
  // Drawing "0" makes it the most recently used, so the next evictions take "1" onwards first.
  EXPECT_TRUE(drawn("0"));  // now the one used last
  for (std::size_t i = 0; i < 3 * kBound; ++i) {
    timeline("new-" + std::to_string(i));
    ASSERT_EQ(service->heldTimelines(), kBound);
    // After kBound − 1 new timelines, widgets "1" to kBound − 1 have been evicted. For a bound of
    // 4: 0,1,2,3 held, drawing 0 leaves 1,2,3 oldest, and new-0…new-2 push those out.
    if (i + 1 == kBound - 1) {
      // Every widget but "0" has made room for the new ones; "0" goes last.
      EXPECT_TRUE(drawn("0"));
      EXPECT_FALSE(drawn("1"));
      EXPECT_FALSE(drawn(std::to_string(kBound - 1)));
    }
  }
  EXPECT_TRUE(drawn("new-" + std::to_string(3 * kBound - 1)));
  // A widget whose timeline went asks again, as for a replaced one, and is drawn.
  timeline("1");
  EXPECT_TRUE(drawn("1"));
}

TEST_F(WidgetSchedulerTest, aTimelineThatEndsAtOnceIsAskedForAgainOnlyAfterTheMinimumInterval) {
  scheduler->setWidgets({widget("1", "TestOnceWidget")});
  environment.runUntilIdle();
  // A timeline with no later entries is reloaded no sooner than kMinimumReloadSeconds after the
  // start.
  EXPECT_EQ(scheduler->status("1").reloadAt, kStart + WidgetScheduler::kMinimumReloadSeconds);
  environment.advance(WidgetScheduler::kMinimumReloadSeconds - 1);
  EXPECT_EQ(requests("1"), 1);
  environment.advance(1);
  EXPECT_EQ(requests("1"), 2);
}

TEST_F(WidgetSchedulerTest, aFailedRequestKeepsWhatIsShownAndTriesAgainLater) {
  foundation::ConsoleCapture console;
  // An unknown kind gives no picture, one console line, and a retry after kRetrySeconds.
  scheduler->setWidgets({widget("1", "NoSuchWidget")});
  environment.runUntilIdle();
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(console.contains("widget 1 (NoSuchWidget, systemSmall): no timeline"));
  environment.advance(WidgetScheduler::kRetrySeconds - 1);
  EXPECT_EQ(requests("1"), 1);
  environment.advance(1);
  EXPECT_EQ(requests("1"), 2);
}

TEST_F(WidgetSchedulerTest, anExtensionThatNeverAnswersHoldsTheWidgetOnlyUntilTheTimeOut) {
  foundation::ConsoleCapture console;
  scheduler->setWidgets({widget("1", "TestSilentWidget")});
  environment.runUntilIdle();
  // The request stays open until kAnswerSeconds; the reload queued meanwhile is sent once the
  // time-out ends it.
  scheduler->reloadAll();  // while the first request is open: asked again once it ends
  environment.advance(WidgetScheduler::kAnswerSeconds - 1);
  EXPECT_EQ(requests("1"), 1);
  environment.advance(1);
  EXPECT_TRUE(console.contains("widget 1 (TestSilentWidget, systemSmall): no timeline"));
  EXPECT_EQ(requests("1"), 2) << "the reload that waited";
}

}  // namespace
}  // namespace corvane::home
