// Time to draw each of the extra screens at the phone's size, as the window draws a frame:
// the screen built from its scene file and loaded (texts, fonts, pictures), then drawn whole
// once per iteration. The goal is the main screen's: under 4 ms a frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Corvane/screens/ExtraScenes.h"
#include "Corvane/screens/SunriseUIViewController.h"
#include "platform/audio/FakeAudioBackend.h"
#include "platform/audio/SoundPlayer.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainLoop.h"
#include "platform/json/Value.h"
#include "platform/render/FontMap.h"
#include "platform/render/ViewRenderer.h"
#include "platform/ui/Storyboard.h"

namespace {

using namespace corvane;

constexpr const char* kScreens[] = {
    "SunriseUIViewController",   "NoiseUIViewController",      "AboutUIViewController",
    "InfoTwoUIViewController",   "SettingUIViewController",    "ThemeUIViewController",
    "IconIntroUIViewController", "IndexIntroUIViewController", "AppIconUIViewController"};

std::vector<shared::DayForecast> forecasts() {
  auto day = [](const std::string& date) {
    shared::DayForecast forecast;
    forecast.validLocal = date + "T07:00:00+0800";
    forecast.sunrise = date + "T05:29:58+0800";
    forecast.sunset = date + "T18:41:07+0800";
    forecast.moonrise = date + "T10:59:00+0800";
    forecast.moonset = date + "T21:40:00+0800";
    forecast.moonPhase = "Waxing Crescent";
    return forecast;
  };
  return {day("2022-09-01"), day("2022-09-02"), day("2022-09-03")};
}

void drawScreen(benchmark::State& state) {
  static const bool ready = [] {
    foundation::MainLoop::main().useVirtualClock();
    foundation::Bundle::setPreferredLocalizationForTesting("en-US");
    render::installBundleFonts();
    audio::SoundPlayer::shared().setBackend(std::make_shared<audio::FakeAudioBackend>());
    app::registerExtraScenes();
    return true;
  }();
  (void)ready;
  const char* identifier = kScreens[state.range(0)];
  state.SetLabel(identifier);
  auto screen = ui::Storyboard::main().instantiate<ui::ViewController>(identifier);
  if (auto sunrise = std::dynamic_pointer_cast<app::SunriseUIViewController>(screen)) {
    sunrise->setForecasts10days(forecasts());
  }
  auto root = screen->view();
  foundation::MainLoop::main().runUntilIdle();
  render::ViewRenderer renderer;
  render::Surface surface(390, 844);
  renderer.renderInto(surface, *root);  // fonts and pictures warm
  for (auto _ : state) {
    root->setNeedsDisplay();
    renderer.renderInto(surface, *root);
    benchmark::DoNotOptimize(surface.handle());
  }
}
BENCHMARK(drawScreen)->DenseRange(0, 8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
