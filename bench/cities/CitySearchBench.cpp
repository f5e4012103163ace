// Speed of the add-city screen's worldwide search: one search of the world-city table per
// keystroke while a name is typed (the table's English names are lower-cased once, when the
// search is made), from a two-letter query that matches a good part of the table to a full
// name and a Chinese one. `worldKeystroke` is what one keystroke costs the results table: the
// length check, the search, and the rows of one screen made as the table draws them;
// `worldTableSearch` makes every match's map item at once, for comparison.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>

#include "Corvane/cities/CitySearch.h"
#include "platform/foundation/Graphemes.h"

namespace {

using corvane::app::SearchRows;
using corvane::app::WorldCitySearch;

const std::shared_ptr<const WorldCitySearch>& sharedSearch() {
  static const auto shared =
      std::make_shared<const WorldCitySearch>(corvane::location::WorldCityTable::bundled().value());
  return shared;
}

const WorldCitySearch& search() {
  return *sharedSearch();
}

// The rows a phone's results table shows at once.
constexpr std::size_t kRowsOnScreen = 14;

constexpr std::array<const char*, 5> kKeystrokes = {"a", "an", "san", "tokyo", "东京"};

void worldKeystroke(benchmark::State& state) {
  const char* query = kKeystrokes[static_cast<std::size_t>(state.range(0))];
  std::size_t found = 0;
  for (auto _ : state) {
    if (!corvane::app::isWorldSearchQuery(query)) continue;
    const SearchRows rows(sharedSearch(), search().matches(query, "en"), "en");
    found = rows.size();
    for (std::size_t row = 0; row < std::min(rows.size(), kRowsOnScreen); ++row)
      benchmark::DoNotOptimize(rows[row].name());
  }
  state.SetLabel(query);
  state.counters["results"] = static_cast<double>(found);
}
BENCHMARK(worldKeystroke)->DenseRange(0, kKeystrokes.size() - 1)->Unit(benchmark::kMicrosecond);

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
