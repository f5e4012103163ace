// Sound through the mixer on the silent output: the time from a play to the first mixed buffer
// that carries it, and the time to decode a sound file.

#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/audio/MixerAudioBackend.h"
#include "platform/audio/SoundPlayer.h"

namespace {

using corvane::audio::MixerAudioBackend;
using corvane::audio::SoundPlayer;

// Play to first buffer, for output buffers of state.range(0) frames. The output mixes in real
// time, so this is the latency a listener would hear, bounded by one buffer's length.
void BM_PlayToFirstBuffer(benchmark::State& state) {
  auto backend = MixerAudioBackend::open(
      {.driver = "dummy", .bufferFrames = static_cast<int>(state.range(0))});
  if (!backend) {
    state.SkipWithError(backend.error().message.c_str());
    return;
  }
  auto file = SoundPlayer::pathForResource("brick", "mp3");
  auto clip = file ? (*backend)->load(*file)
                   : corvane::foundation::makeError(corvane::foundation::ErrorKind::NotFound, "");
  if (!clip) {
    state.SkipWithError("no sound to play");
    return;
  }
  const auto frames = static_cast<std::uint64_t>(state.range(0));
  for (auto _ : state) {
    // Start between buffers, the way a tap would: after one silent buffer has gone by.
    const auto mixed = (*backend)->counts().mixedFrames;
    (*backend)->waitForCounts([&](const auto& c) { return c.mixedFrames > mixed; }, 5);
    const auto audible = (*backend)->counts().audibleFrames;
    const auto start = std::chrono::steady_clock::now();
    auto voice = (*backend)->start(*clip, -1, 1.0f, {});
    const bool heard =
        (*backend)->waitForCounts([&](const auto& c) { return c.audibleFrames > audible; }, 5);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    if (voice) (*backend)->stop(*voice);
    if (!heard) {
      state.SkipWithError("no buffer carried the sound");
      return;
    }
    // Let the stop reach the output: the next buffer is silent again.
    const auto after = (*backend)->counts().mixedFrames;
    (*backend)->waitForCounts([&](const auto& c) { return c.mixedFrames >= after + 2 * frames; },
                              5);
  }
}
BENCHMARK(BM_PlayToFirstBuffer)
    ->Arg(1024)
    ->Arg(256)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

// Decoding a whole 16-second ambient loop, as making its sound does.
void BM_DecodeAmbientLoop(benchmark::State& state) {
  auto backend = MixerAudioBackend::open({.driver = "dummy"});
  auto file = SoundPlayer::pathForResource("nature0", "mp3");
  if (!backend || !file) {
    state.SkipWithError("no mixer or no sound");
    return;
  }
  for (auto _ : state) {
    auto clip = (*backend)->load(*file);
    benchmark::DoNotOptimize(clip);
  }
}
BENCHMARK(BM_DecodeAmbientLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
