#pragma once

#include <string>
#include <string_view>

#include "platform/ui/Color.h"
#include "platform/widgets/TimelineProvider.h"
#include "platform/widgets/WidgetBundle.h"

namespace corvane::testextension {

// The intent of the test widgets: a place, archived as "place=<name>".
struct TestPlaceIntent {
  std::string place;
};

// The entry of the test widgets.
struct TestEntry {
  double date = 0;
  int number = 0;
  std::string place;
};

// A small widget bundle for the runner and host tests, built both as a plug-in (the test
// extension) and into the tests themselves.
//
//   "TestClockWidget"     small and medium; three entries a minute apart, then a new timeline
//                         ten minutes after the request. Its view shows the bundle's "Sunny"
//                         text, the bundle's identifier, the place ("here" when none) and the
//                         entry's number ("entry 0"...).
//   from 16.0: "TestAccessoryWidget" (accessory circular) and the live activity of
//              "TestActivityAttributes" (its state {"text": "..."});
//   below 16.0: "TestEmptyWidget" (no family) in their place.
//   "TestOnceWidget"      small; one entry, dated now, and a new timeline at its end.
//   "TestSilentWidget"    no family; it never answers.
//   "TestCrashWidget"     no family; asking it for a timeline ends the process (a crash).
//   "TestHangWidget"      no family; asking it for a timeline stops its process's main loop
//                         for good (in a runner only).
class TestWidgetBundle final : public widgets::WidgetBundle {
 public:
  TestWidgetBundle();
  widgets::WidgetBundleBody body() const override;
  // Drops the requests the silent widget keeps (they hold its provider, so a test that ends
  // with one open would leak them).
  void dropSilentRequests() const;

  static constexpr double kEntrySpacingSeconds = 60;
  static constexpr double kReloadAfterSeconds = 600;
  // The widgets' container background.
  static inline const ui::Color kBackground = ui::Color::rgba8(0x3a, 0x46, 0x90);

 private:
  // One provider across bodies, so the completions it keeps stay kept.
  std::shared_ptr<widgets::IntentTimelineProvider<TestEntry, TestPlaceIntent>> silent_;
};

}  // namespace corvane::testextension

namespace corvane::widgets {

template <>
struct IntentCoding<testextension::TestPlaceIntent> {
  static std::string archive(const testextension::TestPlaceIntent& intent) {
    return "place=" + intent.place;
  }
  static testextension::TestPlaceIntent unarchive(std::string_view archived) {
    if (archived.rfind("place=", 0) != 0) return {};
    return {std::string(archived.substr(6))};
  }
};

}  // namespace corvane::widgets
