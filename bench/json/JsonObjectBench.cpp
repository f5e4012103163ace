// Reading a JSON object of N members: parsing it, and looking every member up by name, as a
// token answer or an app-group defaults file of many keys is read. Both should grow linearly
// with N: ns_per_member stays flat from 1,000 to 200,000 members, and the fitted complexity
// printed after the runs is O(N).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/json/Value.h"

namespace {

std::string objectText(std::int64_t members) {
  std::string text = "{";
  for (std::int64_t i = 0; i < members; ++i) {
    if (i > 0) text += ',';
    text += "\"member" + std::to_string(i) + "\":" + std::to_string(i);
  }
  text += '}';
  return text;
}

// From 1,000 to 200,000 members, with the growth fitted.
void memberCounts(benchmark::internal::Benchmark* bench) {
  for (const std::int64_t members : {1'000, 4'000, 16'000, 64'000, 200'000}) bench->Arg(members);
  bench->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

// The cost of one member, whatever the object's size.
void countPerMember(benchmark::State& state) {
  state.SetComplexityN(state.range(0));
  state.counters["ns_per_member"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ParseObject(benchmark::State& state) {
  const std::string text = objectText(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(corvane::json::parse(text));
  countPerMember(state);
}
BENCHMARK(BM_ParseObject)->Apply(memberCounts);

void BM_LookUpEveryMember(benchmark::State& state) {
  const auto object = corvane::json::parse(objectText(state.range(0)));
  std::vector<std::string> names = object.keys();
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (const auto& name : names) sum += object[name].asInt64();
    benchmark::DoNotOptimize(sum);
  }
  countPerMember(state);
}
BENCHMARK(BM_LookUpEveryMember)->Apply(memberCounts);

}  // namespace

BENCHMARK_MAIN();
