// Time to build, lay out and draw the chart screen's content (two sections, each a title, a
// caption and a chart of a served forecast: 24 hours, 11 days) as the screen does at every
// selection change: the document read into points again, the view made, resolved, laid out
// and drawn. The layout alone is measured apart; drawing at 2 and 3 pixels a point.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "Corvane/screens/SalesOverviewChart.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "platform/render/WidgetRenderer.h"
#include "service/WeatherDocument.h"

namespace {

using namespace corvane;

// The chart screen's container on a phone.
const ui::Size kChartArea{390, 640};

struct Setup {
  std::filesystem::path deviceDir;
  json::Value document;

  Setup() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "corvane-bench-XXXXXX").string();
    deviceDir = ::mkdtemp(pattern.data());
    foundation::DeviceDirectory::setRoot(deviceDir);
    foundation::MainLoop::main().useVirtualClock();
    foundation::Bundle::setPreferredLocalizationForTesting("en-US");
    document =
        json::parse(service::WeatherDocument::build(service::Place::fromDegrees(35.7, 139.7),
                                                    1'700'000'000.0, service::DocumentOptions{})
                        .dump());
  }
  ~Setup() { std::filesystem::remove_all(deviceDir); }
};

Setup& setup() {
  static Setup instance;
  return instance;
}

void chartScreenLayout(benchmark::State& state) {
  const auto chart = app::SalesOverviewChart::make(setup().document, "Tokyo");
  const widgets::Environment environment;
  for (auto _ : state) {
    widgets::ViewTree tree = widgets::ViewTree::resolve(chart->body(), environment);
    tree.layout(render::WidgetRenderer::textMeasurer(),
                ui::Rect::make(0, 0, kChartArea.width, kChartArea.height));
    benchmark::DoNotOptimize(tree.root().frame);
  }
}
BENCHMARK(chartScreenLayout)->Unit(benchmark::kMicrosecond);

void chartScreenBuildAndDraw(benchmark::State& state) {
  const auto chart = app::SalesOverviewChart::make(setup().document, "Tokyo");
  render::WidgetRenderer renderer(static_cast<double>(state.range(0)));
  const widgets::Environment environment;
  renderer.renderView(chart->body(), environment, kChartArea);  // fonts warm
  for (auto _ : state) {
    render::Surface surface = renderer.renderView(chart->body(), environment, kChartArea);
    benchmark::DoNotOptimize(surface.handle());
  }
}
BENCHMARK(chartScreenBuildAndDraw)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
