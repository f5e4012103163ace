// A bundle's widgets as the host sees them: configuration archived as text, entries built into
// views in the extension, answers on a later main-loop turn.

#include "platform/widgets/WidgetBundle.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/foundation/MainLoop.h"
#include "platform/widgets/Inspector.h"
#include "platform/widgets/Text.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::widgets {

struct PlaceIntent {
  std::string place;
};

// Decodes the archived strings the erased widget receives. `archive` prefixes "place=".
// `unarchive` takes the rest of the string, or returns a default intent with an empty place when
// the prefix is missing.
template <>
struct IntentCoding<PlaceIntent> {
  static std::string archive(const PlaceIntent& intent) { return "place=" + intent.place; }
  static PlaceIntent unarchive(std::string_view archived) {
    // `rfind` from position 0 only matches at the start, so this is a prefix test.
    if (archived.rfind("place=", 0) != 0) return {};
    return PlaceIntent{std::string(archived.substr(6))};
  }
};

namespace {

struct PlaceEntry {
  double date = 0;
  std::string place;
};

class EchoProvider : public IntentTimelineProvider<PlaceEntry, PlaceIntent> {
 public:
  PlaceEntry placeholder(const TimelineProviderContext&) override { return {0, "-"}; }
  void getSnapshot(const PlaceIntent& intent, const TimelineProviderContext&,
                   Completion<PlaceEntry> completion) override {
    completion(PlaceEntry{foundation::MainLoop::main().now(), intent.place});
  }
  void getTimeline(const PlaceIntent& intent, const TimelineProviderContext&,
                   Completion<Timeline<PlaceEntry>> completion) override {
    const double now = foundation::MainLoop::main().now();
    // An empty place, whether from a default or a failed decode, shows "here".
    completion(Timeline<PlaceEntry>{{{now, intent.place.empty() ? "here" : intent.place}},
                                    TimelineReloadPolicy::after(now + 7200)});
  }
};

// Resolves under `systemSmall` and returns the first text in the tree, or an empty string if there
// is none.
std::string shownText(const View& view) {
  const Inspector inspector(view, Environment::forFamily(WidgetFamily::systemSmall));
  const auto texts = inspector.findAll(NodeKind::text);
  return texts.empty() ? std::string() : texts.front().text();
}

TEST(WidgetBundleTest, erasedWidgetDecodesItsConfigurationAndAnswersLater) {
  testing::TestEnvironment environment;
  // Erasure hides the entry and intent types, so calls take archived strings and return built
  // views.
  auto widget = eraseWidget(IntentConfiguration<PlaceEntry, PlaceIntent>(
                                "EchoWidget", "PlaceIntent", std::make_shared<EchoProvider>(),
                                [](const PlaceEntry& entry) { return View(Text(entry.place)); })
                                .configurationDisplayName("Echo"));
  EXPECT_EQ(widget->info().kind, "EchoWidget");
  EXPECT_EQ(widget->info().displayName, "Echo");
  EXPECT_EQ(shownText(widget->placeholder({}).view), "-");

  struct Case {
    std::string archived;
    std::string shown;
  };
  // Traced: "place=Osaka" decodes to Osaka. "" and "garbage" lack the prefix, decode to an empty
  // place, and show "here".
  for (const Case& c : {Case{"place=Osaka", "Osaka"}, Case{"", "here"}, Case{"garbage", "here"}}) {
    SCOPED_TRACE(c.archived);
    std::optional<AnyTimeline> received;
    widget->timeline(c.archived, {}, [&](AnyTimeline timeline) { received = std::move(timeline); });
    // `EchoProvider` calls its completion synchronously, so holding the answer for a later turn
    // happens on the erased widget's path.
    EXPECT_FALSE(received) << "answers come on a later turn";
    environment.runUntilIdle();
    ASSERT_TRUE(received);
    ASSERT_EQ(received->entries.size(), 1u);
    EXPECT_EQ(shownText(received->entries[0].view), c.shown);
    // Now is read after running the loop, so this holds only if `runUntilIdle` leaves the clock
    // where the provider read it.
    EXPECT_EQ(received->policy.date(),
              std::optional<double>(foundation::MainLoop::main().now() + 7200));
  }
}

}  // namespace
}  // namespace corvane::widgets
