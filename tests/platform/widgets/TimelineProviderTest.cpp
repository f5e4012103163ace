// Timelines, the provider contract the host enforces, and widget descriptions.

#include "platform/widgets/TimelineProvider.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/Console.h"
#include "platform/foundation/MainLoop.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/WidgetConfiguration.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::widgets {
namespace {

using foundation::MainLoop;

// The date is what `entryAt` and `nextReloadDate` compare; the text tells which entry came back.
struct Entry {
  double date = 0;
  std::string text;
};
struct Intent {
  std::string place;
};

// A provider whose answer is chosen by the test.
class ScriptedProvider : public IntentTimelineProvider<Entry, Intent> {
 public:
  // Each value is one way a provider can deliver: later on the main loop, inside the request,
  // twice, from a separate thread, or not at all.
  enum class Answer { later, atOnce, twice, fromAnotherThread, never };
  Answer answer = Answer::later;
  // Counts snapshot and timeline requests together, since both go through `respond`.
  int asked = 0;

  Entry placeholder(const TimelineProviderContext&) override { return {0, "placeholder"}; }
  void getSnapshot(const Intent& intent, const TimelineProviderContext&,
                   Completion<Entry> completion) override {
    // Echoes the intent's place as the entry text, so a test sees that its intent reached the
    // answer.
    respond(completion, Entry{MainLoop::main().now(), intent.place});
  }
  void getTimeline(const Intent& intent, const TimelineProviderContext&,
                   Completion<Timeline<Entry>> completion) override {
    const double now = MainLoop::main().now();
    // One entry at now, with a reload 7200 later, so the policy date reveals the clock reading at
    // the moment of the request.
    respond(completion,
            Timeline<Entry>{{{now, intent.place}}, TimelineReloadPolicy::after(now + 7200)});
  }

 private:
  template <class T>
  void respond(Completion<T> completion, T value) {
    ++asked;
    switch (answer) {
      case Answer::atOnce:
        completion(value);
        break;
      case Answer::twice:
        // Both calls run on the same later turn; the host must pass on only the first.
        MainLoop::main().async([completion, value] {
          completion(value);
          completion(value);
        });
        break;
      case Answer::fromAnotherThread:
        // `join` makes the call finish before `respond` returns, yet it still runs off the main
        // thread, and the delivery checked later must land on the main thread anyway.
        std::thread([completion, value] { completion(value); }).join();
        break;
      case Answer::later:
        MainLoop::main().async([completion, value] { completion(value); });
        break;
      case Answer::never:
        break;
    }
  }
};

class TimelineProviderTest : public ::testing::Test {
 protected:
  corvane::testing::TestEnvironment env;
  ScriptedProvider provider;
  std::vector<Timeline<Entry>> received;
  // Starts true and is never reset, so one off-main delivery in any case of a test leaves it false
  // for the rest.
  bool receivedOnMain = true;

  CompletionWatch<Timeline<Entry>> ask() {
    // Asks with an empty context; the returned watch records how the provider used its completion.
    return requestTimeline<Entry, Intent>(provider, Intent{"Oslo"}, {}, [this](Timeline<Entry> t) {
      receivedOnMain &= MainLoop::main().isMainThread();
      received.push_back(std::move(t));
    });
  }
};

TEST_F(TimelineProviderTest, theHostGetsEachAnswerOnceOnALaterTurnOfTheMainLoop) {
  using Answer = ScriptedProvider::Answer;
  struct Case {
    Answer answer;
    int calls;
    bool kept;
    bool duringRequest;
    bool offMain;
  };
  // Only `later` and `fromAnotherThread` keep the contract: `atOnce` breaks it by calling during
  // the request, and `twice` by calling again. Even so, the host delivers exactly one timeline in
  // every case, and the record says it was delivered.
  const Case cases[] = {
      {Answer::later, 1, true, false, false},
      {Answer::atOnce, 1, false, true, false},
      {Answer::twice, 2, false, false, false},
      {Answer::fromAnotherThread, 1, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    provider.answer = c.answer;
    received.clear();
    // A capture per case, so the "called again" check sees only this case's output.
    foundation::ConsoleCapture console;
    const auto watch = ask();
    EXPECT_TRUE(received.empty());  // never inside the request
    env.runUntilIdle();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(receivedOnMain);
    EXPECT_EQ(received[0].entries.at(0).text, "Oslo");
    // The expected date is the clock reading at the request plus the provider's 7200, so the test
    // environment's clock must read 1'700'000'000 at that point in every case.
    EXPECT_EQ(received[0].policy.date(), 1'700'000'000.0 + 7200);
    const CompletionRecord record = watch.record();
    EXPECT_EQ(record.calls, c.calls);
    EXPECT_EQ(record.keptContract(), c.kept);
    EXPECT_EQ(record.calledDuringRequest, c.duringRequest);
    EXPECT_EQ(record.calledOffMainThread, c.offMain);
    EXPECT_TRUE(record.delivered);
    EXPECT_EQ(console.contains("completion called again"), c.calls > 1);
  }
}

TEST_F(TimelineProviderTest, aProviderThatNeverAnswersDeliversNothing) {
  provider.answer = ScriptedProvider::Answer::never;
  const auto watch = ask();
  // Even an hour of simulated time brings no delivery. Zero calls also counts as breaking the
  // contract.
  env.advance(3600);
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(watch.record().calls, 0);
  EXPECT_FALSE(watch.record().keptContract());
}

TEST_F(TimelineProviderTest, snapshotsTakeTheSameRoad) {
  provider.answer = ScriptedProvider::Answer::atOnce;
  std::vector<Entry> snapshots;
  // Snapshots are deferred the same way: an `atOnce` answer is recorded as during the request but
  // is held until the loop runs.
  const auto watch = requestSnapshot<Entry, Intent>(provider, Intent{"Paris"}, {},
                                                    [&](Entry e) { snapshots.push_back(e); });
  EXPECT_TRUE(snapshots.empty());
  env.runUntilIdle();
  ASSERT_EQ(snapshots.size(), 1u);
  EXPECT_EQ(snapshots[0].text, "Paris");
  EXPECT_TRUE(watch.record().calledDuringRequest);
}

TEST(TimelineTest, theEntryShownIsTheLatestWhoseDateHasCome) {
  // The entries are given out of date order; `entryAt` picks by date, not position. For example,
  // 250 falls between 200 and 300, so "b".
  const Timeline<Entry> timeline{{{300, "c"}, {100, "a"}, {200, "b"}},
                                 TimelineReloadPolicy::atEnd()};
  EXPECT_EQ(entryAt(timeline, 50)->text, "a");  // before the first: the first
  EXPECT_EQ(entryAt(timeline, 100)->text, "a");
  EXPECT_EQ(entryAt(timeline, 250)->text, "b");
  EXPECT_EQ(entryAt(timeline, 1e9)->text, "c");
  // An empty timeline has nothing to show and gives null.
  EXPECT_EQ(entryAt(Timeline<Entry>{}, 0), nullptr);
}

TEST(TimelineTest, eachPolicyNamesTheNextReload) {
  const std::vector<Entry> entries{{100, "a"}, {400, "b"}};
  // `atEnd` reloads at the last entry's date, 400; with no entries it falls back to the given now,
  // 10. `after` uses its own date, and `never` gives no date.
  EXPECT_EQ(nextReloadDate(Timeline<Entry>{entries, TimelineReloadPolicy::atEnd()}, 10), 400);
  EXPECT_EQ(nextReloadDate(Timeline<Entry>{{}, TimelineReloadPolicy::atEnd()}, 10), 10);
  EXPECT_EQ(nextReloadDate(Timeline<Entry>{entries, TimelineReloadPolicy::after(7300)}, 10), 7300);
  EXPECT_EQ(nextReloadDate(Timeline<Entry>{entries, TimelineReloadPolicy::never()}, 10),
            std::nullopt);
}

TEST(WidgetConfigurationTest, describesAWidgetInTheOrderItsBodyWasWritten) {
  auto provider = std::make_shared<ScriptedProvider>();
  // Each chained modifier is recorded by name in `appliedModifiers`, in the order it was called.
  const auto widget =
      IntentConfiguration<Entry, Intent>("CorvaneLockScreen3HomeWidget",
                                         "DynamicConfigurationIntent", provider,
                                         [](const Entry& e) -> View { return Text(e.text); })
          .configurationDisplayName("Temperature")
          .description("Now, low and high")
          .supportedFamilies({WidgetFamily::accessoryCircular, WidgetFamily::accessoryRectangular,
                              WidgetFamily::accessoryInline});
  const WidgetConfigurationDescription& info = widget.info();
  EXPECT_EQ(info.kind, "CorvaneLockScreen3HomeWidget");
  EXPECT_EQ(info.intentType, "DynamicConfigurationIntent");
  EXPECT_EQ(info.displayName, "Temperature");
  EXPECT_EQ(info.supportedFamilies.front(), WidgetFamily::accessoryCircular);
  EXPECT_EQ(info.appliedModifiers, (std::vector<std::string>{"configurationDisplayName",
                                                             "description", "supportedFamilies"}));
  EXPECT_EQ(widget.provider().placeholder({}).text, "placeholder");
  // The configuration holds the very provider object it was given.
  EXPECT_EQ(&widget.provider(), provider.get());

  // Without the modifier a widget has the home-screen families; an empty list is legal.
  const auto plain = IntentConfiguration<Entry, Intent>("A", "", provider, {});
  EXPECT_EQ(plain.info().supportedFamilies, defaultSupportedFamilies());
  const auto none = plain.supportedFamilies({});
  EXPECT_FALSE(none.info().isOffered());
  EXPECT_EQ(none.content(Entry{}).kind(), NodeKind::empty);
}

TEST(WidgetConfigurationTest, aBundleMayListOneKindSeveralTimesAndTheGalleryOffersOnlyFamilies) {
  // Both placeholder copies and the one after them list no families. So `galleryWidgets` drops all
  // three, while a kind repeated in the bundle itself is allowed.
  const WidgetConfigurationDescription placeholder{"Empty", "Corvane", "", {}, "", {}};
  const WidgetConfigurationDescription home{
      "Home", "Corvane", "", {WidgetFamily::systemSmall, WidgetFamily::systemMedium}, "", {}};
  const std::vector<WidgetConfigurationDescription> bundle{home, placeholder, placeholder,
                                                           placeholder};
  EXPECT_EQ(bundle.size(), 4u);
  const auto gallery = galleryWidgets(bundle);
  ASSERT_EQ(gallery.size(), 1u);
  EXPECT_EQ(gallery[0].kind, "Home");
  EXPECT_TRUE(gallery[0].supports(WidgetFamily::systemMedium));
  EXPECT_FALSE(gallery[0].supports(WidgetFamily::systemLarge));
}

}  // namespace
}  // namespace corvane::widgets
