// What the lock screen costs to draw once: the ten lock-screen widgets in the families the
// lock screen places them in on first start (the inline one above the clock, the others
// below it) and the live activity's card, each resolved, laid out and drawn anew as the host
// does for a new entry or state, at the phone's scale. Prints the time per whole screen and
// the share of the card.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "CorvaneHomeWidgetExtension/liveactivity/CorvaneLiveActivityWidget.h"
#include "CorvaneHomeWidgetExtension/lock/LockScreenWidgets.h"
#include "CorvaneHomeWidgetExtension/timeline/ExtensionBundle.h"
#include "platform/foundation/Bundle.h"
#include "platform/render/WidgetRenderer.h"

namespace {

using namespace corvane;
using Clock = std::chrono::steady_clock;
using widgets::WidgetFamily;

widget::CorvaneWidgetData tokyo() {
  return widget::CorvaneWidgetData{
      "35.7",  "139.7",   "metric",  "Tokyo", "24",   "73 %", "2 % + 0.0", "24~31", "NNE 21", "42",
      "Tokyo", "031-sun", "sun.max", "25",    "31.0", "24.0", "Fair",      "3",     "20"};
}

// Widget 1 inline, 2 to 10 alternately circular and rectangular.
WidgetFamily familyOf(int number) {
  if (number == 1) return WidgetFamily::accessoryInline;
  return number % 2 == 0 ? WidgetFamily::accessoryCircular : WidgetFamily::accessoryRectangular;
}

void BM_LockScreenDraw(benchmark::State& state) {
  widget::useExtensionBundle();
  foundation::Bundle::setPreferredLocalizationForTesting("en-US");
  widget::SimpleEntry entry;
  entry.data = tokyo();
  std::vector<std::pair<widgets::View, widgets::Environment>> faces;
  for (int number = 1; number <= 10; ++number) {
    widgets::Environment e = widgets::Environment::forFamily(familyOf(number));
    e.widgetRenderingMode = widgets::WidgetRenderingMode::vibrant;
    faces.emplace_back(widget::lockScreenConfiguration(number).content(entry), e);
  }
  widget::ActivityAttributes::ContentState content;
  content.temperature = "24";
  content.location = "Tokyo";
  content.icon = "031-sun";
  content.feellike = "25";
  content.temperatureRange = "24 ~ 31";
  content.humidity = "73 %";
  const widgets::View card = widget::LockScreenLiveActivityView{{content, {}}};
  const widgets::Environment cardEnvironment =
      widgets::activityEnvironment(widgets::ActivityPresentation::lockScreen);

  render::WidgetRenderer renderer(static_cast<double>(state.range(0)));
  auto drawAll = [&](Clock::duration& cardTime) {
    for (const auto& [view, environment] : faces) {
      render::Surface surface = renderer.renderWidget(view, environment);
      benchmark::DoNotOptimize(surface.handle());
    }
    const auto start = Clock::now();
    render::Surface surface = renderer.renderActivityCard(card, cardEnvironment);
    benchmark::DoNotOptimize(surface.handle());
    cardTime += Clock::now() - start;
  };
  Clock::duration unused{};
  drawAll(unused);  // fonts and pictures loaded
  Clock::duration cardTime{};
  Clock::duration total{};
  for (auto _ : state) {
    const auto start = Clock::now();
    drawAll(cardTime);
    total += Clock::now() - start;
  }
  const auto iterations = static_cast<double>(state.iterations());
  const double screenMs = std::chrono::duration<double, std::milli>(total).count() / iterations;
  const double cardMs = std::chrono::duration<double, std::milli>(cardTime).count() / iterations;
  state.counters["screen_ms"] = screenMs;
  state.counters["card_ms"] = cardMs;
  state.counters["card_share"] = cardMs / screenMs;
}

BENCHMARK(BM_LockScreenDraw)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
