// Time to build, lay out and draw the chart screen's content (two sections, each a title, a
// caption and a chart of a served forecast: 24 hours, 11 days) as the screen does at every
// selection change: the document read into points again, the view made, resolved, laid out
// and drawn. The layout alone is measured apart; drawing at 2 and 3 pixels a point. Then the
// whole chart screen as the app draws it (scene, header, keys and the hosted charts after a
// selection), and one chart widget in the large family (both curves) as the host draws it.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "Corvane/screens/ChartUIViewController.h"
#include "Corvane/screens/SalesOverviewChart.h"
#include "CorvaneHomeWidgetExtension/charts/ChartWidgets.h"
#include "CorvaneHomeWidgetExtension/timeline/ExtensionBundle.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/foundation/MainLoop.h"
#include "platform/render/ViewRenderer.h"
#include "platform/render/WidgetRenderer.h"
#include "platform/ui/HostingView.h"
#include "platform/widgets/HostingContent.h"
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

// The screen's hosted charts are made again (a selection changed) and the screen drawn.
void chartScreenHosted(benchmark::State& state) {
  foundation::ConsoleCapture quiet;  // the screen prints the document it is given
  auto screen = app::makeChartScene();
  screen->setChartData(setup().document, "Tokyo");
  auto root = screen->view();
  auto host = std::dynamic_pointer_cast<ui::HostingView>(screen->view1.lock()->subviews().front());
  auto content = std::static_pointer_cast<widgets::HostingContent>(host->content());
  render::ViewRenderer renderer({static_cast<double>(state.range(0)), std::nullopt});
  renderer.render(*root);  // fonts warm
  for (auto _ : state) {
    content->bodyChanged();
    render::Surface surface = renderer.render(*root);
    benchmark::DoNotOptimize(surface.handle());
  }
}
BENCHMARK(chartScreenHosted)->Arg(2)->Unit(benchmark::kMicrosecond);

// The hourly chart widget in the large family: its entry view made (the unit read from the app
// group), both lists read, laid out and drawn at 3 pixels a point.
void chartWidgetLarge(benchmark::State& state) {
  widget::useExtensionBundle();      // its captions and colours
  foundation::ConsoleCapture quiet;  // no service settings here, and it says so
  widget::SimpleEntry entry;
  entry.data.city = "Tokyo";
  entry.weather =
      std::make_shared<const shared::WeatherRecord>(shared::readWeatherRecord(setup().document));
  widgets::Environment environment =
      widgets::Environment::forFamily(widgets::WidgetFamily::systemLarge);
  render::WidgetRenderer renderer(3);
  renderer.renderWidget(widget::makeWatchChartsEntryView(entry, widget::ChartSeries::hourly),
                        environment);
  for (auto _ : state) {
    render::Surface surface = renderer.renderWidget(
        widget::makeWatchChartsEntryView(entry, widget::ChartSeries::hourly), environment);
    benchmark::DoNotOptimize(surface.handle());
  }
}
BENCHMARK(chartWidgetLarge)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
