// Speed of the add-city screen's worldwide search: one search of the world-city table per
// keystroke while a name is typed (the table's English names are lower-cased once, when the
// search is made), from a two-letter query that matches a good part of the table to a full
// name and a Chinese one.

#include <benchmark/benchmark.h>

#include <array>

#include "Corvane/cities/CitySearch.h"

namespace {

using corvane::app::WorldCitySearch;

const WorldCitySearch& search() {
  static const WorldCitySearch shared(corvane::location::WorldCityTable::bundled().value());
  return shared;
}

constexpr std::array<const char*, 7> kQueries = {"an",   "san",   "tokyo", "TOKYO",
                                                 "东京", "japan", "ürich"};

void worldTableSearch(benchmark::State& state) {
  const char* query = kQueries[static_cast<std::size_t>(state.range(0))];
  std::size_t found = 0;
  for (auto _ : state) {
    auto items = search().searchTable(query, "en");
    found = items.size();
    benchmark::DoNotOptimize(items);
  }
  state.SetLabel(query);
  state.counters["records"] = static_cast<double>(search().recordCount());
  state.counters["results"] = static_cast<double>(found);
}
BENCHMARK(worldTableSearch)->DenseRange(0, kQueries.size() - 1)->Unit(benchmark::kMicrosecond);

// Making the search: reading nothing, lower-casing the 4,500 records' English names.
void makeWorldTableSearch(benchmark::State& state) {
  auto table = corvane::location::WorldCityTable::bundled().value();
  for (auto _ : state) {
    WorldCitySearch made(table);
    benchmark::DoNotOptimize(made);
  }
}
BENCHMARK(makeWorldTableSearch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
