// Speed and memory of the world data: parsing the whole world-city table into a JSON value
// (as the city search does once per search screen) and one coordinate-to-zone lookup.
//
// Peak memory is the largest amount of heap the parse holds at once, counted by the
// allocation hooks below; "retained" is what the parsed table keeps afterwards.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <iterator>
#include <new>
#include <string>

#include "platform/base/Check.h"
#include "platform/foundation/Bundle.h"
#include "platform/json/Value.h"
#include "platform/location/TimeZoneLookup.h"
#include "platform/location/WorldCityTable.h"

namespace {

std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void* allocate(std::size_t size) {
  // The size sits in front of the block so that delete can count it back.
  auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
  if (!block) throw std::bad_alloc();
  *block = size;
  const long long live = liveBytes += static_cast<long long>(size);
  long long peak = peakBytes.load();
  while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
  }
  return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

void release(void* pointer) noexcept {
  if (!pointer) return;
  auto* block =
      reinterpret_cast<std::size_t*>(static_cast<char*>(pointer) - sizeof(std::max_align_t));
  liveBytes -= static_cast<long long>(*block);
  std::free(block);
}

const std::string& tableText() {
  static const std::string text = [] {
    auto table = corvane::location::WorldCityTable::bundled();
    CORVANE_CHECK(table, "the world-city table cannot be read");
    return (*table)->text();
  }();
  return text;
}

void parseWorldCityTable(benchmark::State& state) {
  const auto& text = tableText();
  long long peak = 0;
  long long retained = 0;
  std::size_t records = 0;
  for (auto _ : state) {
    const long long before = liveBytes.load();
    peakBytes = before;
    {
      auto table = corvane::json::parse(text);
      retained = liveBytes.load() - before;
      records = table.size();
      benchmark::DoNotOptimize(table);
    }
    peak = peakBytes.load() - before;
  }
  state.counters["records"] = static_cast<double>(records);
  state.counters["peakMiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
  state.counters["retainedMiB"] = static_cast<double>(retained) / (1024.0 * 1024.0);
  state.SetBytesProcessed(static_cast<long long>(state.iterations()) *
                          static_cast<long long>(text.size()));
}
BENCHMARK(parseWorldCityTable)->Unit(benchmark::kMillisecond);

void loadTimeZoneData(benchmark::State& state) {
  const auto path = corvane::foundation::Bundle::main().pathForResource("timezones/places", "txt");
  if (!path) {
    state.SkipWithError("timezones/places.txt is missing");
    return;
  }
  for (auto _ : state) {
    auto lookup = corvane::location::TimeZoneLookup::fromFile(*path);
    benchmark::DoNotOptimize(lookup);
  }
}
BENCHMARK(loadTimeZoneData)->Unit(benchmark::kMillisecond);

void lookUpOneTimeZone(benchmark::State& state) {
  struct Point {
    double latitude;
    double longitude;
  };
  // Dense and sparse regions, a border, the sea and a pole.
  static const Point points[] = {
      {35.6895, 139.6917}, {48.5734, 7.7521}, {40.7128, -74.0060}, {-33.8688, 151.2093},
      {64.1466, -21.9426}, {-30.0, -120.0},   {21.0, -158.4},      {89.0, 45.0},
  };
  const auto& lookup = corvane::location::TimeZoneLookup::shared();
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& point = points[i++ % std::size(points)];
    benchmark::DoNotOptimize(lookup.zoneIdentifier(point.latitude, point.longitude));
  }
}
BENCHMARK(lookUpOneTimeZone)->Unit(benchmark::kMicrosecond);

}  // namespace

void* operator new(std::size_t size) {
  return allocate(size);
}
void* operator new[](std::size_t size) {
  return allocate(size);
}
void operator delete(void* pointer) noexcept {
  release(pointer);
}
void operator delete[](void* pointer) noexcept {
  release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept {
  release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept {
  release(pointer);
}

BENCHMARK_MAIN();
