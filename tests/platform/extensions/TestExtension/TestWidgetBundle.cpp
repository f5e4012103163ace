/*
 * Builds the test extension's widget bundle. Every widget shares one entry view and intent type
 * but has a timeline provider with a behavior the host must cope with: a clock timeline, requests
 * kept unanswered, an aborting process, or a process blocked for good. body() chooses the
 * version-dependent widget, and whether the live activity is offered, by OS version. The silent
 * provider is made once in the constructor and shared with its widget, so dropSilentRequests can
 * clear the completions it keeps.
 */
#include "tests/platform/extensions/TestExtension/TestWidgetBundle.h"

#include <unistd.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainLoop.h"
#include "platform/ui/Color.h"
#include "platform/widgets/Layouts.h"
#include "platform/widgets/OSVersion.h"
#include "platform/widgets/Text.h"

namespace corvane::testextension {

namespace {

using namespace widgets;

// Texts are looked up in the bundle the process sees as main, so in the runner they come from the
// extension's own table and identifier. An empty place shows as "here".
View entryView(const TestEntry& entry) {
  const auto& bundle = foundation::Bundle::main();
  return View(
      VStack({View(Text(bundle.localizedString("Sunny"))), View(Text(bundle.bundleIdentifier())),
              View(Text(entry.place.empty() ? "here" : entry.place)),
              View(Text("entry " + std::to_string(entry.number)))})
          .containerBackground(TestWidgetBundle::kBackground));
}

// `entries` entries a spacing apart from now; a new timeline after kReloadAfterSeconds, or at
// the end of this one.
class ClockProvider final : public IntentTimelineProvider<TestEntry, TestPlaceIntent> {
 public:
  ClockProvider(int entries, bool reloadAtEnd) : entries_(entries), reloadAtEnd_(reloadAtEnd) {}
  // The placeholder entry is numbered -1, apart from every real entry.
  TestEntry placeholder(const TimelineProviderContext&) override { return {0, -1, "placeholder"}; }
  void getSnapshot(const TestPlaceIntent& intent, const TimelineProviderContext&,
                   Completion<TestEntry> completion) override {
    // A snapshot is a single entry at the current time, numbered 0.
    completion({foundation::MainLoop::main().now(), 0, intent.place});
  }
  void getTimeline(const TestPlaceIntent& intent, const TimelineProviderContext&,
                   Completion<Timeline<TestEntry>> completion) override {
    const double now = foundation::MainLoop::main().now();
    Timeline<TestEntry> timeline;
    // With 3 entries and a 60-second spacing, the dates are now, now+60 and now+120, numbered 0 to
    // 2.
    for (int i = 0; i < entries_; ++i) {
      timeline.entries.push_back(
          {now + i * TestWidgetBundle::kEntrySpacingSeconds, i, intent.place});
    }
    // Reloads at the end of the timeline, or else at a fixed time after now.
    timeline.policy =
        reloadAtEnd_ ? TimelineReloadPolicy::atEnd()
                     : TimelineReloadPolicy::after(now + TestWidgetBundle::kReloadAfterSeconds);
    completion(std::move(timeline));
  }

 private:
  int entries_;
  bool reloadAtEnd_;
};

// Keeps every completion and never calls one: an extension that does not answer.
class SilentProvider final : public IntentTimelineProvider<TestEntry, TestPlaceIntent> {
 public:
  TestEntry placeholder(const TimelineProviderContext&) override { return {0, -1, "placeholder"}; }
  void getSnapshot(const TestPlaceIntent&, const TimelineProviderContext&,
                   Completion<TestEntry>) override {}
  void getTimeline(const TestPlaceIntent&, const TimelineProviderContext&,
                   Completion<Timeline<TestEntry>> completion) override {
    // Completions are kept so they are neither called nor destroyed while the host waits.
    kept_.push_back(std::move(completion));
  }
  // Destroys the kept completions without calling them.
  void drop() { kept_.clear(); }

 private:
  std::vector<Completion<Timeline<TestEntry>>> kept_;
};

class CrashProvider final : public IntentTimelineProvider<TestEntry, TestPlaceIntent> {
 public:
  TestEntry placeholder(const TimelineProviderContext&) override { return {}; }
  void getSnapshot(const TestPlaceIntent&, const TimelineProviderContext&,
                   Completion<TestEntry>) override {
    // Abort ends the runner abnormally, which the host sees as a crash.
    std::abort();
  }
  void getTimeline(const TestPlaceIntent&, const TimelineProviderContext&,
                   Completion<Timeline<TestEntry>>) override {
    std::abort();
  }
};

// Stops its process's main loop for good: a runner that never answers again. Only for
// extensions in a process of their own.
class HangProvider final : public IntentTimelineProvider<TestEntry, TestPlaceIntent> {
 public:
  TestEntry placeholder(const TimelineProviderContext&) override { return {}; }
  void getSnapshot(const TestPlaceIntent&, const TimelineProviderContext&,
                   Completion<TestEntry>) override {
    hang();
  }
  void getTimeline(const TestPlaceIntent&, const TimelineProviderContext&,
                   Completion<Timeline<TestEntry>>) override {
    hang();
  }

 private:
  [[noreturn]] static void hang() {
    // pause() waits for a signal. The loop waits again after each one, so control never returns to
    // the main loop.
    for (;;) ::pause();
  }
};

std::shared_ptr<const AnyWidget> widget(
    std::string kind, std::vector<WidgetFamily> families,
    std::shared_ptr<IntentTimelineProvider<TestEntry, TestPlaceIntent>> provider) {
  // Every widget uses the intent type "TestPlaceIntent", the display name "Test" and entryView.
  return eraseWidget(IntentConfiguration<TestEntry, TestPlaceIntent>(
                         std::move(kind), "TestPlaceIntent", std::move(provider), entryView)
                         .configurationDisplayName("Test")
                         .supportedFamilies(std::move(families)));
}

class TestActivityWidget final : public AnyActivityWidget {
 public:
  const std::string& attributesType() const override { return type_; }
  std::optional<View> lockScreenView(std::string_view contentStateJSON) const override {
    auto text = stateText(contentStateJSON);
    if (!text) return std::nullopt;
    return View(Text("card " + *text));
  }
  // The island's views carry "lead", "trail" and "min" texts; the compact presentation shows the
  // first two.
  std::optional<DynamicIsland> dynamicIsland(std::string_view contentStateJSON) const override {
    auto text = stateText(contentStateJSON);
    if (!text) return std::nullopt;
    return DynamicIsland({}, View(Text("lead " + *text)), View(Text("trail")), View(Text("min")));
  }

 private:
  // Parses without exceptions. Bad JSON is not an object, and neither "{}" nor a non-string "text"
  // gives a result. {"text": "rain"} gives "rain".
  static std::optional<std::string> stateText(std::string_view json) {
    auto state = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!state.is_object() || !state.contains("text") || !state["text"].is_string()) {
      return std::nullopt;
    }
    return state["text"].get<std::string>();
  }
  std::string type_ = "TestActivityAttributes";
};

}  // namespace

TestWidgetBundle::TestWidgetBundle() : silent_(std::make_shared<SilentProvider>()) {}

void TestWidgetBundle::dropSilentRequests() const {
  // The constructor sets silent_ to a SilentProvider, so the cast names its real type.
  auto kept = std::static_pointer_cast<SilentProvider>(silent_);
  kept->drop();
}

WidgetBundleBody TestWidgetBundle::body() const {
  WidgetBundleBody body;
  body.widgets.push_back(widget("TestClockWidget",
                                {WidgetFamily::systemSmall, WidgetFamily::systemMedium},
                                std::make_shared<ClockProvider>(3, false)));
  // From 16.0 on, the bundle offers the accessory widget and the activity; before that, a widget
  // with no families stands in its place. The tests ask at 14 and at 17 to see both branches.
  if (isAvailable({16, 0, 0})) {
    body.widgets.push_back(widget("TestAccessoryWidget", {WidgetFamily::accessoryCircular},
                                  std::make_shared<ClockProvider>(3, false)));
    body.activities.push_back(std::make_shared<TestActivityWidget>());
  } else {
    body.widgets.push_back(
        widget("TestEmptyWidget", {}, std::make_shared<ClockProvider>(3, false)));
  }
  // One entry that asks for a new timeline when it ends.
  body.widgets.push_back(widget("TestOnceWidget", {WidgetFamily::systemSmall},
                                std::make_shared<ClockProvider>(1, true)));
  // Never offered, so never placed: only a host that asks for them by kind meets them.
  body.widgets.push_back(widget("TestSilentWidget", {}, silent_));
  // The crash and hang widgets, like the silent one, offer no families and are met only when asked
  // for by kind.
  body.widgets.push_back(widget("TestCrashWidget", {}, std::make_shared<CrashProvider>()));
  body.widgets.push_back(widget("TestHangWidget", {}, std::make_shared<HangProvider>()));
  return body;
}

}  // namespace corvane::testextension
