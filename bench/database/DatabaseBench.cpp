// The saved-cities store opens its file for every operation; these measure what a screen pays
// for that on each appearance (the full list) and for one refresh (count and update).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Corvane/foundation/DatabaseUtility.h"

namespace {

using corvane::app::CityValues;
using corvane::app::DatabaseUtility;

struct TempStore {
  TempStore() {
    // mkdtemp replaces the six X's in place, so the buffer then holds the created directory's
    // name.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "corvane-dbbench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    dir = pattern;
  }
  ~TempStore() { std::filesystem::remove_all(dir); }
  DatabaseUtility open() const {
    // The folder is captured by copy, so the store does not refer back to this TempStore.
    return DatabaseUtility([d = dir] { return std::optional<std::filesystem::path>(d); });
  }
  std::filesystem::path dir;
};

CityValues sampleCity(int i) {
  CityValues v;
  // Each city sits 0.01 degrees further on, so rows differ: city 3 is at 30.03, 120.03.
  v.latitude = 30.0 + i * 0.01;
  v.longitude = 120.0 + i * 0.01;
  v.location_city = "City " + std::to_string(i);
  v.location_country = "Country";
  v.temperature_uint = "metric";
  v.weather_icon = "031-sun";
  return v;
}

void allCities(benchmark::State& state) {
  TempStore store;
  DatabaseUtility db = store.open();
  for (int i = 0; i < state.range(0); ++i) db.insertCity(sampleCity(i));
  for (auto _ : state) benchmark::DoNotOptimize(db.allCities());
  // Items are rows read: 100 iterations over 50 rows count 5,000.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(allCities)->Arg(1)->Arg(10)->Arg(50);

void refreshOfTheCurrentRow(benchmark::State& state) {
  TempStore store;
  DatabaseUtility db = store.open();
  db.insertCity(sampleCity(0));
  CityValues v = sampleCity(0);
  for (auto _ : state) {
    benchmark::DoNotOptimize(db.cityCount());
    // The temperature changes each round, so every update writes a new value after the count, as
    // one refresh does.
    v.temperature_current += 0.1;
    db.updateCity(1, v);
  }
}
BENCHMARK(refreshOfTheCurrentRow);

}  // namespace

BENCHMARK_MAIN();
