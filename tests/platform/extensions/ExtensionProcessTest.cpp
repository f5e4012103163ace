// A widget extension in a process of its own: the runner loads the test extension's plug-in
// and answers over its socket; the host side starts it, asks it and survives its crash.

#include "platform/extensions/ExtensionProcess.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/extensions/WidgetExtensionClient.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"
#include "tests/platform/extensions/TestExtension/TestWidgetBundle.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::extensions {
namespace {

using widgets::WidgetFamily;

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

class ExtensionProcessTest : public ::testing::Test {
 protected:
  // Reads the test extension's bundle from the build-configured directory. It makes a process for
  // the configured runner executable, and the client speaks to the extension through that process.
  ExtensionProcessTest() {
    auto bundle = ExtensionBundleInfo::read(CORVANE_TEST_EXTENSION_DIR);
    EXPECT_TRUE(bundle) << (bundle ? "" : bundle.error().message);
    process = ExtensionProcess::make({CORVANE_EXTENSION_RUNNER, *bundle, {}});
    client.emplace(process);
  }

  // Waits (in real time, bounded) for the runner's answers, then hands them on.
  void settle() {
    // Each round waits in real time for the runner to answer, then runs the main loop to hand
    // answers on. Further rounds pick up answers that came after the previous wait returned.
    for (int round = 0; round < 4; ++round) {
      ASSERT_TRUE(process->waitUntilAnswered(60)) << "the runner did not answer";
      environment.runUntilIdle();
    }
  }

  // Settles, then unwraps the answer. A missing answer or an error answer records a failure and
  // returns a default T, so the test goes on with an empty value instead of crashing.
  template <class T>
  T await(std::optional<foundation::Result<T>>& slot) {
    settle();
    EXPECT_TRUE(slot.has_value());
    if (!slot || !*slot) {
      ADD_FAILURE() << (slot ? slot->error().message : "no answer");
      return T{};
    }
    return std::move(**slot);
  }

  using TimelineSlot = std::optional<foundation::Result<RemoteTimeline>>;
  // Asks for a small timeline of `kind` for widget `id`; the answer lands in `slot`.
  void askTimeline(const char* id, const char* kind, TimelineSlot& slot) {
    // The callback captures slot by reference, so slot must outlive the answer.
    client->timeline(id, kind, WidgetFamily::systemSmall, "",
                     [&slot](auto result) { slot = std::move(result); });
  }

  testing::TestEnvironment environment;
  std::shared_ptr<ExtensionProcess> process;
  std::optional<WidgetExtensionClient> client;
};

TEST_F(ExtensionProcessTest, listsTheBundlesWidgetsByVersionThroughThePluginsEntry) {
  struct Case {
    widgets::OSVersion version;
    std::vector<std::string> kinds;
    std::vector<std::string> activities;
  };
  // The widget list depends on the OS version, as TestWidgetBundle::body checks for 16.0. At 14
  // the bundle offers TestEmptyWidget and no activity; at 17 it offers TestAccessoryWidget and
  // TestActivityAttributes. Kinds come back in the order body adds them.
  const Case cases[] = {
      {{14, 0, 0},
       {"TestClockWidget", "TestEmptyWidget", "TestOnceWidget", "TestSilentWidget",
        "TestCrashWidget", "TestHangWidget"},
       {}},
      {{17, 0, 0},
       {"TestClockWidget", "TestAccessoryWidget", "TestOnceWidget", "TestSilentWidget",
        "TestCrashWidget", "TestHangWidget"},
       {"TestActivityAttributes"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version.text());
    std::optional<foundation::Result<WidgetBundleDescription>> answer;
    client->describe(c.version, [&](auto result) { answer = std::move(result); });
    const WidgetBundleDescription bundle = await(answer);
    std::vector<std::string> kinds;
    for (const auto& widget : bundle.widgets) kinds.push_back(widget.kind);
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(bundle.activities, c.activities);
    ASSERT_FALSE(bundle.widgets.empty());
    // The first widget is TestClockWidget, offered in small and medium.
    EXPECT_EQ(bundle.widgets[0].supportedFamilies,
              (std::vector<WidgetFamily>{WidgetFamily::systemSmall, WidgetFamily::systemMedium}));
    EXPECT_EQ(bundle.widgets[0].intentType, "TestPlaceIntent");
  }
  // Both describe requests were answered by one runner start.
  EXPECT_EQ(process->launches(), 1);
}

TEST_F(ExtensionProcessTest, drawsTimelineEntriesWithTheExtensionsOwnBundle) {
  std::optional<foundation::Result<RemoteTimeline>> timeline;
  // The intent parameters "place=Osaka" reach the provider as the place that the entry view shows.
  client->timeline("w1", "TestClockWidget", WidgetFamily::systemMedium, "place=Osaka",
                   [&](auto result) { timeline = std::move(result); });
  const RemoteTimeline received = await(timeline);
  ASSERT_EQ(received.entryDates.size(), 3u);
  // Entries are kEntrySpacingSeconds apart (60 here). The reload date is kReloadAfterSeconds (600)
  // after the first entry.
  EXPECT_EQ(received.entryDates[1] - received.entryDates[0], 60);
  ASSERT_TRUE(received.policy.date());
  EXPECT_EQ(*received.policy.date() - received.entryDates[0], 600);

  WidgetAppearance appearance;
  appearance.family = WidgetFamily::systemMedium;
  appearance.scale = 2;
  std::optional<foundation::Result<DrawnWidget>> drawn;
  // Asks for the third entry (index 2) of the timeline just received, drawn at scale 2.
  client->draw("w1", received.handle, 2, appearance,
               [&](auto result) { drawn = std::move(result); });
  const DrawnWidget picture = await(drawn);
  // A medium widget at scale 2: 338 by 158 points become 676 by 316 pixels.
  EXPECT_EQ(picture.pixels.width, 2 * 338);
  EXPECT_EQ(picture.pixels.height, 2 * 158);
  EXPECT_EQ(picture.date, received.entryDates[2]);
  // The container background, as opaque straight RGBA, halfway down the left edge.
  const auto image = ui::Image::fromBitmap(picture.pixels, picture.scale);
  // Six pixels in from the left edge, halfway down, lies the container background set in
  // entryView.
  EXPECT_EQ(image->pixelColor(6, picture.pixels.height / 2),
            testextension::TestWidgetBundle::kBackground);
  // The extension's own table, id and intent; this process's bundle reads its own table.
  EXPECT_TRUE(contains(picture.texts, "Sunny (test extension)"));
  EXPECT_TRUE(contains(picture.texts, "com.corvane.tests.TestExtension"));
  EXPECT_TRUE(contains(picture.texts, "Osaka"));
  EXPECT_TRUE(contains(picture.texts, "entry 2"));
  EXPECT_EQ(foundation::Bundle::main().localizedString("Sunny", "en"), "Sunny");

  // Where the runner drew each text comes along: the same texts, inked inside the picture.
  std::vector<std::string> laidOut;
  // Each laid-out text must have non-empty ink inside the picture's pixel bounds. Sorting both
  // lists compares them as sets of strings, whatever order the runner laid them out in.
  for (const auto& text : picture.layout.texts) {
    laidOut.push_back(text.string);
    EXPECT_FALSE(text.ink.isEmpty()) << text.string;
    EXPECT_TRUE(text.ink.minX() >= 0 && text.ink.minY() >= 0 &&
                text.ink.maxX() <= picture.pixels.width && text.ink.maxY() <= picture.pixels.height)
        << text.string;
  }
  std::vector<std::string> shown = picture.texts;
  std::sort(laidOut.begin(), laidOut.end());
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(laidOut, shown);
}

TEST_F(ExtensionProcessTest, refusesWhatItCannotAnswer) {
  WidgetAppearance appearance;
  std::optional<foundation::Result<RemoteTimeline>> first;
  std::optional<foundation::Result<RemoteTimeline>> second;
  client->timeline("w1", "TestClockWidget", WidgetFamily::systemSmall, "",
                   [&](auto result) { first = std::move(result); });
  const RemoteTimeline replaced = await(first);
  // Asking again for widget w1 replaces its first timeline, so the two handles differ.
  client->timeline("w1", "TestClockWidget", WidgetFamily::systemSmall, "",
                   [&](auto result) { second = std::move(result); });
  const RemoteTimeline current = await(second);
  ASSERT_NE(replaced.handle, current.handle);

  struct Case {
    const char* what;
    std::function<void(WidgetExtensionClient::Done<DrawnWidget>)> ask;
    foundation::ErrorKind kind;
  };
  // Refusals the runner gives: a replaced handle or another widget's handle is NotFound. Entry 3
  // is past the three entries the clock gives, so it is InvalidInput. An unknown kind is NotFound.
  // A content state "{}" lacks "text", so the activity cannot decode it and the request is
  // InvalidInput.
  const Case cases[] = {
      {"a replaced timeline",
       [&](auto done) { client->draw("w1", replaced.handle, 0, appearance, done); },
       foundation::ErrorKind::NotFound},
      {"an entry past the end",
       [&](auto done) { client->draw("w1", current.handle, 3, appearance, done); },
       foundation::ErrorKind::InvalidInput},
      {"another widget's timeline",
       [&](auto done) { client->draw("w2", current.handle, 0, appearance, done); },
       foundation::ErrorKind::NotFound},
      {"an unknown kind", [&](auto done) { client->placeholder("NoSuchWidget", appearance, done); },
       foundation::ErrorKind::NotFound},
      {"a live activity whose state does not decode",
       [&](auto done) {
         client->activity("TestActivityAttributes", "{}", widgets::ActivityPresentation::compact,
                          appearance, done);
       },
       foundation::ErrorKind::InvalidInput},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<foundation::Result<DrawnWidget>> answer;
    c.ask([&](auto result) { answer = std::move(result); });
    settle();
    ASSERT_TRUE(answer);
    ASSERT_FALSE(*answer);
    EXPECT_EQ(answer->error().kind, c.kind);
  }
  std::optional<ReplyResult> unknown;
  // The test extension registers only the "widgets" service, so a request to "today" is refused
  // with NotFound.
  process->request("today", "view", json::Value::object(),
                   [&](ReplyResult result) { unknown = std::move(result); });
  settle();
  ASSERT_TRUE(unknown);
  ASSERT_FALSE(*unknown);
  EXPECT_EQ(unknown->error().kind, foundation::ErrorKind::NotFound);
  EXPECT_EQ(process->launches(), 1) << "refusals do not end the process";
}

TEST_F(ExtensionProcessTest, drawsLiveActivityPresentations) {
  WidgetAppearance appearance;
  struct Case {
    widgets::ActivityPresentation presentation;
    std::vector<std::string> texts;
  };
  // The lock screen shows a single card. The compact presentation shows the island's leading and
  // trailing views.
  for (const Case& c : {Case{widgets::ActivityPresentation::lockScreen, {"card rain"}},
                        Case{widgets::ActivityPresentation::compact, {"lead rain", "trail"}}}) {
    SCOPED_TRACE(activityPresentationName(c.presentation));
    std::optional<foundation::Result<DrawnWidget>> drawn;
    client->activity("TestActivityAttributes", R"({"text": "rain"})", c.presentation, appearance,
                     [&](auto result) { drawn = std::move(result); });
    const DrawnWidget picture = await(drawn);
    EXPECT_EQ(picture.texts, c.texts);
    EXPECT_GT(picture.pixels.width, 0);
  }
}

TEST_F(ExtensionProcessTest, aCrashFailsOpenRequestsAndTheNextRequestStartsAnewProcess) {
  foundation::ConsoleCapture console;
  std::optional<foundation::Result<RemoteTimeline>> crashed;
  std::optional<foundation::Result<RemoteTimeline>> queuedBehind;
  // CrashProvider aborts in getTimeline. The clock request behind it goes to the same runner and
  // is failed when that runner dies.
  client->timeline("w1", "TestCrashWidget", WidgetFamily::systemSmall, "",
                   [&](auto result) { crashed = std::move(result); });
  client->timeline("w2", "TestClockWidget", WidgetFamily::systemSmall, "",
                   [&](auto result) { queuedBehind = std::move(result); });
  const pid_t first = process->pid();
  settle();
  ASSERT_TRUE(crashed);
  ASSERT_FALSE(*crashed);
  // A crashed runner turns into Unavailable for the request it was answering.
  EXPECT_EQ(crashed->error().kind, foundation::ErrorKind::Unavailable);
  ASSERT_TRUE(queuedBehind) << "every open request is answered";
  EXPECT_FALSE(*queuedBehind);
  EXPECT_FALSE(process->isRunning());

  // Virtual time passes the first restart delay. Before that, requests are refused at once, as the
  // next test shows.
  environment.advance(ExtensionProcess::kFirstRestartDelaySeconds);
  std::optional<foundation::Result<RemoteTimeline>> again;
  client->timeline("w2", "TestClockWidget", WidgetFamily::systemSmall, "",
                   [&](auto result) { again = std::move(result); });
  EXPECT_EQ(await(again).entryDates.size(), 3u);
  EXPECT_EQ(process->launches(), 2);
  EXPECT_NE(process->pid(), first);
  // waitpid returns -1 because no such child is left: the dead runner was already reaped.
  EXPECT_EQ(::waitpid(first, nullptr, WNOHANG), -1) << "the crashed runner was collected";
}

TEST_F(ExtensionProcessTest, aRunnerThatCrashesAtOnceIsStartedAgainAtDoublingWaits) {
  // Each start crashes on its first request; the waits between starts double.
  std::vector<double> waits;
  double lastStart = foundation::MainLoop::main().now();
  // Each of four starts crashes on its first request. The starts are timed to find the waits
  // between them.
  for (int start = 1; start <= 4; ++start) {
    TimelineSlot answer;
    // Asked every tenth of a second, as a page that redraws does, until the runner starts.
    while (process->launches() < start) {
      askTimeline("w1", "TestCrashWidget", answer);
      if (process->launches() < start) {
        environment.runUntilIdle();
        ASSERT_TRUE(answer && !*answer) << "refused at once while the wait lasts";
        EXPECT_NE(answer->error().message.find("starts again in"), std::string::npos);
        environment.advance(0.1);
      }
    }
    const double now = foundation::MainLoop::main().now();
    // The first start has no wait before it to measure.
    if (start > 1) waits.push_back(now - lastStart);
    lastStart = now;
    settle();
    ASSERT_TRUE(answer && !*answer);
  }
  ASSERT_EQ(waits.size(), 3u);
  // The wait after each crash doubles: 1, 2, then 4 seconds.
  const double expected[] = {1, 2, 4};
  for (std::size_t i = 0; i < waits.size(); ++i) EXPECT_NEAR(waits[i], expected[i], 0.15);

  // An answer ends the waits: after the next crash it is the first wait again.
  environment.advance(8);
  TimelineSlot clock;
  askTimeline("w2", "TestClockWidget", clock);
  EXPECT_EQ(await(clock).entryDates.size(), 3u);
  TimelineSlot crash;
  askTimeline("w1", "TestCrashWidget", crash);
  settle();
  environment.advance(ExtensionProcess::kFirstRestartDelaySeconds);
  TimelineSlot after;
  askTimeline("w2", "TestClockWidget", after);
  EXPECT_EQ(await(after).entryDates.size(), 3u);
}

TEST_F(ExtensionProcessTest, aRunnerThatDoesNotAnswerIsReplacedAfterTheTimeOut) {
  foundation::ConsoleCapture console;
  TimelineSlot hung;
  TimelineSlot behind;
  askTimeline("w1", "TestHangWidget", hung);
  askTimeline("w2", "TestClockWidget", behind);
  const pid_t first = process->pid();
  // One second short of kRequestTimeoutSeconds the hung request is still open; it ends exactly at
  // the time-out.
  environment.advance(ExtensionProcess::kRequestTimeoutSeconds - 1);
  EXPECT_FALSE(hung);
  environment.advance(1);
  ASSERT_TRUE(hung && behind) << "every open request ends at the time-out";
  ASSERT_FALSE(*hung);
  EXPECT_EQ(hung->error().kind, foundation::ErrorKind::Timeout);
  // The request queued behind the hung one fails too, since its runner is replaced.
  EXPECT_FALSE(*behind);
  EXPECT_TRUE(console.contains("did not answer within 30 s; its process is replaced"));
  EXPECT_EQ(::waitpid(first, nullptr, WNOHANG), -1) << "the hung runner was ended and collected";

  environment.advance(ExtensionProcess::kFirstRestartDelaySeconds);
  TimelineSlot again;
  askTimeline("w2", "TestClockWidget", again);
  EXPECT_EQ(await(again).entryDates.size(), 3u);
  EXPECT_EQ(process->launches(), 2);
}

TEST_F(ExtensionProcessTest, stoppingEndsTheRunnerAndAnswersOpenRequests) {
  std::optional<foundation::Result<WidgetBundleDescription>> answer;
  // describe without an OS version.
  client->describe(std::nullopt, [&](auto result) { answer = std::move(result); });
  const pid_t pid = process->pid();
  ASSERT_GT(pid, 0);
  // stop() ends and reaps the runner before returning, so no child is left and isRunning() is
  // false at once. The open describe request is failed only when the main loop runs.
  process->stop();
  EXPECT_FALSE(process->isRunning());
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1) << "no runner left behind";
  environment.runUntilIdle();
  ASSERT_TRUE(answer);
  EXPECT_FALSE(*answer);
}

TEST_F(ExtensionProcessTest, aRunnerAskedToStopLeavesOnItsOwn) {
  // Once it has worked (fonts, the plug-in's state), the runner's exit does more than at
  // start; it must still leave within the host's wait rather than be killed, in every build.
  foundation::ConsoleCapture console;
  std::optional<foundation::Result<WidgetBundleDescription>> answer;
  client->describe(std::nullopt, [&](auto result) { answer = std::move(result); });
  EXPECT_FALSE(await(answer).widgets.empty());
  TimelineSlot clock;
  askTimeline("w2", "TestClockWidget", clock);
  EXPECT_EQ(await(clock).entryDates.size(), 3u);
  const pid_t pid = process->pid();
  process->stop();
  EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1) << "no runner left behind";
  // After real work, the runner must still exit within the host's wait rather than be killed by a
  // signal.
  EXPECT_FALSE(console.contains("ended by signal")) << "the runner was killed as it left";
}

}  // namespace
}  // namespace corvane::extensions
