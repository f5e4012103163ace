// How long a probe request waits while many clients trickle their requests: the
// corvane-service program on loopback, N clients that each send a partial request and then a
// byte every second (inside the 5-second silence limit), and a probe every 150 ms from another
// loopback address that connects, sends a token request and reads the answer. Loopback only;
// bounded in time.
//
// CORVANE_SERVICE_BINARY in the environment runs another build of the program, so that two
// builds can be compared with the same clients.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tests/service/RawTlsClient.h"
#include "tests/service/ServiceProcess.h"

namespace {

using corvane::service::testing::RawTlsClient;
using corvane::service::testing::ServiceProcess;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kProbes = 40;
constexpr auto kProbeInterval = std::chrono::milliseconds(150);
constexpr auto kTrickleInterval = std::chrono::milliseconds(1000);

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

void BM_ProbeAmongTricklingClients(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::string templ = (fs::temp_directory_path() / "corvane-slow-bench-XXXXXX").string();
  const fs::path dir = ::mkdtemp(templ.data());
  {
    ServiceProcess service(dir, {"--now", "1705287600"});
    if (service.port() == 0) {
      state.SkipWithError("the service did not start");
      return;
    }
    std::ifstream settingsFile(dir / "config" / "service.json");
    const auto settings = nlohmann::json::parse(settingsFile, nullptr, false);
    const std::string secret = settings.value("apiSecret", "");
    const std::string probeRequest =
        "POST /app/corvane/v2/gettoken.aspx?id=6499000001&secret=" + secret +
        " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

    for (auto _ : state) {
      // Opened from several threads: a server that makes clients wait for a worker would
      // otherwise take longer to fill than to measure.
      std::vector<std::unique_ptr<RawTlsClient>> slow(count);
      std::vector<std::thread> openers;
      for (std::size_t t = 0; t < 8; ++t)
        openers.emplace_back([&, t] {
          for (std::size_t i = t; i < count; i += 8) {
            slow[i] = std::make_unique<RawTlsClient>(service.port(), 0.5);
            slow[i]->send("GET /app/corvane/v2/getipaddress.aspx HTTP/1.1\r\nHost: x");
          }
        });
      for (auto& opener : openers) opener.join();

      std::atomic<bool> done{false};
      std::thread trickle([&] {
        while (!done) {
          const auto next = Clock::now() + kTrickleInterval;
          for (auto& client : slow) client->send("x");
          while (!done && Clock::now() < next) std::this_thread::sleep_for(kProbeInterval / 3);
        }
      });

      std::vector<double> latencies;
      int failed = 0;
      for (int i = 0; i < kProbes; ++i) {
        const auto start = Clock::now();
        // From an address of its own, as in earlier runs of this benchmark; the service
        // treats every address alike.
        RawTlsClient probe(service.port(), 15, "127.0.0.2");
        const bool answered =
            probe.connected() && probe.send(probeRequest) && probe.readAnswer().status == 200;
        if (answered) {
          latencies.push_back(millisecondsSince(start));
        } else {
          ++failed;
        }
        std::this_thread::sleep_for(kProbeInterval);
      }
      done = true;
      trickle.join();

      std::size_t stillConnected = 0;
      for (auto& client : slow) {
        client->setTimeout(0);
        if (client->connected() && !client->closedByServer()) ++stillConnected;
      }
      state.counters["probe_p50_ms"] = percentile(latencies, 0.5);
      state.counters["probe_p95_ms"] = percentile(latencies, 0.95);
      state.counters["probe_max_ms"] = percentile(latencies, 1.0);
      state.counters["probes_failed"] = failed;
      state.counters["trickling_connected"] = static_cast<double>(stillConnected);
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_ProbeAmongTricklingClients)
    ->Arg(0)
    ->Arg(32)
    ->Arg(256)
    ->Arg(1100)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
