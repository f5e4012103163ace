// Speed and memory of the map: loading the place index and the shapes, one local search over
// the index, one reverse geocoding, and drawing the map at world and at city zoom.
//
// Memory is what the heap holds more after a load than before it (glibc's mallinfo2), so the
// figure includes everything the loaded object keeps, and nothing of the text it was read from.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <array>
#include <iterator>

#include "platform/foundation/Bundle.h"
#include "platform/location/PlaceIndex.h"
#include "platform/maps/MapRaster.h"
#include "platform/maps/WorldMap.h"

namespace {

using corvane::location::CoordinateRegion;
using corvane::location::PlaceIndex;
using corvane::location::PlaceLanguage;
using corvane::maps::MapCamera;
using corvane::maps::WorldMap;

double heapMiB() {
  return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

template <class Load>
void measureLoad(benchmark::State& state, const char* resource, const char* extension, Load load) {
  const auto path = corvane::foundation::Bundle::main().pathForResource(resource, extension);
  if (!path) {
    state.SkipWithError("the resource is missing");
    return;
  }
  double retained = 0;
  for (auto _ : state) {
    const double before = heapMiB();
    auto loaded = load(*path);
    retained = heapMiB() - before;
    if (!loaded) state.SkipWithError(loaded.error().message.c_str());
    benchmark::DoNotOptimize(loaded);
  }
  state.counters["retainedMiB"] = retained;
}

void loadPlaceIndex(benchmark::State& state) {
  measureLoad(state, "map/places", "txt",
              [](const auto& path) { return PlaceIndex::fromFile(path); });
}
BENCHMARK(loadPlaceIndex)->Unit(benchmark::kMillisecond)->Iterations(5);

void loadMapShapes(benchmark::State& state) {
  measureLoad(state, "map/world", "bin", [](const auto& path) { return WorldMap::fromFile(path); });
}
BENCHMARK(loadMapShapes)->Unit(benchmark::kMillisecond)->Iterations(5);

struct Query {
  const char* text;
  bool world;  // the whole world, else the add-city screen's overview of China
};
constexpr std::array<Query, 6> kQueries = {{
    {"tokyo", true},
    {"北京", true},
    {"san", true},
    {"paris france", true},
    {"a", true},  // a first keystroke: thousands of names match
    {"shan", false},
}};

void localSearch(benchmark::State& state) {
  const auto& index = PlaceIndex::shared();
  if (!index) {
    state.SkipWithError(index.error().message.c_str());
    return;
  }
  const Query& query = kQueries[static_cast<std::size_t>(state.range(0))];
  const auto region =
      query.world ? CoordinateRegion{{0, 0}, {180, 360}} : CoordinateRegion{{28, 104}, {55, 67}};
  std::size_t found = 0;
  for (auto _ : state) {
    auto items = (*index)->search(query.text, region, PlaceLanguage::english);
    found = items.size();
    benchmark::DoNotOptimize(items);
  }
  state.SetLabel(query.text);
  state.counters["results"] = static_cast<double>(found);
}
BENCHMARK(localSearch)->DenseRange(0, kQueries.size() - 1)->Unit(benchmark::kMicrosecond);

void reverseGeocode(benchmark::State& state) {
  const auto& index = PlaceIndex::shared();
  if (!index) {
    state.SkipWithError(index.error().message.c_str());
    return;
  }
  // Dense and sparse regions and the open sea.
  static constexpr std::array<std::array<double, 2>, 6> points = {{
      {35.658, 139.7016},
      {39.9042, 116.4074},
      {22.3193, 114.1694},
      {48.8566, 2.3522},
      {64.15, -21.94},
      {0.0, -140.0},
  }};
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& p = points[i++ % points.size()];
    benchmark::DoNotOptimize((*index)->placemarkAt({p[0], p[1]}, PlaceLanguage::chinese));
  }
}
BENCHMARK(reverseGeocode)->Unit(benchmark::kMicrosecond);

// One frame of the map on a phone (390 x 844 points): the picture that the renderer then
// enlarges.
void drawMap(benchmark::State& state, CoordinateRegion region) {
  const auto& shapes = WorldMap::shared();
  if (!shapes) {
    state.SkipWithError(shapes.error().message.c_str());
    return;
  }
  const corvane::ui::Size size{390, 844};
  corvane::maps::MapRaster raster(*shapes);
  const MapCamera camera = MapCamera::fitting(region, size);
  for (auto _ : state) {
    benchmark::DoNotOptimize(raster.draw(camera, size));
  }
}
BENCHMARK_CAPTURE(drawMap, world, CoordinateRegion{{0, 0}, {180, 360}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawMap, chinaOverview, CoordinateRegion{{28, 104}, {55, 67}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawMap, tokyo, CoordinateRegion{{35.6895, 139.6917}, {2, 2}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
