// Time to lay out and draw widget trees shaped like the app's: a medium home widget (watch
// column and details column: 6 stacks, 9 texts, 8 pictures, spacers, flexible frames, negative
// padding), resolved, laid out and drawn anew each time as the host does for every entry; the
// layout alone; and a circular lock-screen gauge in the vibrant rendering.

#include <benchmark/benchmark.h>

#include "platform/foundation/MainLoop.h"
#include "platform/render/WidgetRenderer.h"
#include "tests/platform/widgets/SampleWidgets.h"

namespace {

using namespace corvane;
using widgets::Environment;
using widgets::WidgetFamily;

Environment medium() {
  Environment e = Environment::forFamily(WidgetFamily::systemMedium);
  e.osVersion = {17, 0, 0};
  return e;
}

void mediumWidgetLayout(benchmark::State& state) {
  foundation::MainLoop::main().useVirtualClock();
  const widgets::View view = widgets::samples::homeWidget({});
  const Environment e = medium();
  render::WidgetRenderer::layoutWidget(view, e);  // fonts and pictures warm
  for (auto _ : state) {
    auto tree = render::WidgetRenderer::layoutWidget(view, e);
    benchmark::DoNotOptimize(tree.root().frame);
  }
}
BENCHMARK(mediumWidgetLayout)->Unit(benchmark::kMicrosecond);

void mediumWidgetLayoutAndDraw(benchmark::State& state) {
  foundation::MainLoop::main().useVirtualClock();
  const widgets::View view = widgets::samples::homeWidget({});
  const Environment e = medium();
  render::WidgetRenderer renderer(static_cast<double>(state.range(0)));
  renderer.renderWidget(view, e);
  for (auto _ : state) {
    render::Surface surface = renderer.renderWidget(view, e);
    benchmark::DoNotOptimize(surface.handle());
  }
}
BENCHMARK(mediumWidgetLayoutAndDraw)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

void vibrantGauge(benchmark::State& state) {
  foundation::MainLoop::main().useVirtualClock();
  const widgets::View view = widgets::samples::circularGauge(23.6, 18.2, 27.9, "23", true);
  Environment e = Environment::forFamily(WidgetFamily::accessoryCircular);
  e.widgetRenderingMode = widgets::WidgetRenderingMode::vibrant;
  render::WidgetRenderer renderer(3);
  renderer.renderWidget(view, e);
  for (auto _ : state) {
    render::Surface surface = renderer.renderWidget(view, e);
    benchmark::DoNotOptimize(surface.handle());
  }
}
BENCHMARK(vibrantGauge)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
