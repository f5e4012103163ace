// A getweather.aspx request over keep-alive TLS on loopback against the encryption of its
// answer alone, and the parts of that encryption and of the document. Loopback only; loops
// are bounded by Google Benchmark's time limits.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Console.h"
#include "service/HttpFrontend.h"
#include "service/ServiceCredentials.h"
#include "service/WeatherDocument.h"
#include "service/WeatherService.h"

namespace {

using namespace corvane::service;
namespace fs = std::filesystem;

constexpr double kPinnedNow = 1705287600;

// One service on a free loopback port for the whole run.
class LoopbackService {
 public:
  LoopbackService() {
    std::string templ = (fs::temp_directory_path() / "corvane-bench-XXXXXX").string();
    dir_ = ::mkdtemp(templ.data());
    credentials_ = std::move(ServiceCredentials::prepare(dir_).value());
    ServiceConfig config;
    config.apiSecret = credentials_.apiSecret;
    config.pinnedNowSeconds = kPinnedNow;
    service_ = std::make_unique<WeatherService>(
        config, ResponseCipher::fromKey(credentials_.clientKey.get()).value(), clock_);
    frontend_ = std::make_unique<HttpFrontend>(*service_, credentials_.certificateFile,
                                               credentials_.tlsKeyFile);
    port_ = frontend_->bind("127.0.0.1", 0).value();
    thread_ = std::thread([this] { frontend_->run(); });
  }
  ~LoopbackService() {
    frontend_->stop();
    thread_.join();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  int port() const { return port_; }
  const ServiceCredentials& credentials() const { return credentials_; }
  std::string query() const { return "?id=6499000001&secret=" + credentials_.apiSecret; }

 private:
  fs::path dir_;
  corvane::foundation::RealClock clock_;
  ServiceCredentials credentials_;
  std::unique_ptr<WeatherService> service_;
  std::unique_ptr<HttpFrontend> frontend_;
  std::thread thread_;
  int port_ = 0;
};

double secondsOf(clockid_t clock) {
  timespec now{};
  ::clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The wall time, this thread's processor time and the whole process's, at one instant.
struct Instant {
  double wall = secondsOf(CLOCK_MONOTONIC);
  double thread = secondsOf(CLOCK_THREAD_CPUTIME_ID);
  double process = secondsOf(CLOCK_PROCESS_CPUTIME_ID);
};

// Milliseconds per request or per encryption, summed over one repetition.
struct Round {
  double requestMs = 0;     // as the client waits for it
  double serviceCpuMs = 0;  // processor time of the service's threads
  double clientCpuMs = 0;   // processor time of the client (this thread)
  double encryptionMs = 0;  // the encryption alone, on this thread
  double encryptionCpuMs = 0;
};
std::vector<Round> rounds;

// A weather request over keep-alive TLS against the encryption of the same document on its
// own, one after the other in each iteration: a load that comes and goes on the machine falls
// on both alike. Besides the wall times, the processor time of each side: on a busy machine
// a request also waits for its three threads (client, event loop, worker) to be scheduled,
// which a lone encryption does not.
void BM_WeatherRequestAgainstItsEncryption(benchmark::State& state) {
  LoopbackService service;
  httplib::SSLClient client("127.0.0.1", service.port());
  client.set_ca_cert_path(service.credentials().certificateFile.c_str());
  client.enable_server_certificate_verification(true);
  client.set_keep_alive(true);
  auto token =
      client.Post(("/app/corvane/v2/gettoken.aspx" + service.query()).c_str(), "", "text/plain");
  if (!token || token->status != 200) {
    state.SkipWithError("no token");
    return;
  }
  std::string accessToken = nlohmann::json::parse(token->body)["access_token"].get<std::string>();
  httplib::Headers headers{{"Authorization", "Bearer " + accessToken}};
  std::string path =
      "/app/corvane/v2/getweather.aspx" + service.query() + "&latitude=35.7&longitude=139.7";

  // The document the service answers, encrypted for the same key.
  ResponseCipher cipher = ResponseCipher::fromKey(service.credentials().clientKey.get()).value();
  const std::string document =
      WeatherDocument::build(Place::fromDegrees(35.7, 139.7), kPinnedNow, {}).dump();

  // The first answer and the first encryption pay for caches and key imports.
  auto first = client.Get(path.c_str(), headers);
  if (!first || first->status != 200 || !cipher.encrypt(document)) {
    state.SkipWithError("request failed");
    return;
  }
  std::size_t bytes = 0;
  Round sum;
  for (auto _ : state) {
    const Instant start;
    auto answer = client.Get(path.c_str(), headers);
    const Instant answered;
    benchmark::DoNotOptimize(cipher.encrypt(document));
    const Instant encrypted;
    if (!answer || answer->status != 200) {
      state.SkipWithError("request failed");
      return;
    }
    bytes += answer->body.size();
    const double clientCpu = answered.thread - start.thread;
    sum.requestMs += answered.wall - start.wall;
    sum.clientCpuMs += clientCpu;
    sum.serviceCpuMs += answered.process - start.process - clientCpu;
    sum.encryptionMs += encrypted.wall - answered.wall;
    sum.encryptionCpuMs += encrypted.thread - answered.thread;
  }
  const double perIteration = 1e3 / static_cast<double>(state.iterations());
  for (double* each : {&sum.requestMs, &sum.clientCpuMs, &sum.serviceCpuMs, &sum.encryptionMs,
                       &sum.encryptionCpuMs})
    *each *= perIteration;
  rounds.push_back(sum);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["request_ms"] = sum.requestMs;
  state.counters["encryption_ms"] = sum.encryptionMs;
  state.counters["service_cpu_ms"] = sum.serviceCpuMs;
  state.counters["client_cpu_ms"] = sum.clientCpuMs;
}
// A fixed count, so that each repetition is one run of the function and one round.
BENCHMARK(BM_WeatherRequestAgainstItsEncryption)
    ->UseRealTime()
    ->Iterations(300)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

void BM_EncryptWeatherDocument(benchmark::State& state) {
  corvane::security::PkeyHandle key(EVP_RSA_gen(1024));
  ResponseCipher cipher = ResponseCipher::fromKey(key.get()).value();
  std::string document =
      WeatherDocument::build(Place::fromDegrees(35.7, 139.7), kPinnedNow, {}).dump();
  for (auto _ : state) benchmark::DoNotOptimize(cipher.encrypt(document));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}
BENCHMARK(BM_EncryptWeatherDocument)->Unit(benchmark::kMillisecond);

// The service's own part of a weather request, without HTTP or TLS: the checks, the
// document from the cache and its encryption.
void BM_AnswerWeatherRequest(benchmark::State& state) {
  corvane::security::PkeyHandle key(EVP_RSA_gen(1024));
  corvane::foundation::RealClock clock;
  ServiceConfig config;
  config.apiSecret = "secret";
  config.pinnedNowSeconds = kPinnedNow;
  WeatherService service(config, ResponseCipher::fromKey(key.get()).value(), clock);
  ServiceRequest request{"POST",
                         "/app/corvane/v2/gettoken.aspx",
                         {{"id", config.clientId}, {"secret", config.apiSecret}},
                         {}};
  const std::string token =
      nlohmann::json::parse(service.handle(request).body)["access_token"].get<std::string>();
  request.method = "GET";
  request.path = "/app/corvane/v2/getweather.aspx";
  request.query.emplace("latitude", "35.7");
  request.query.emplace("longitude", "139.7");
  request.authorization = {"Bearer " + token};
  for (auto _ : state) benchmark::DoNotOptimize(service.handle(request));
}
BENCHMARK(BM_AnswerWeatherRequest)->Unit(benchmark::kMillisecond);

// A weather document's text as the service makes it, its forecasts from the cache.
void BM_WeatherDocumentFromCache(benchmark::State& state) {
  WeatherDocumentCache cache;
  for (auto _ : state)
    benchmark::DoNotOptimize(cache.text(Place::fromDegrees(35.7, 139.7), kPinnedNow, {}));
}
BENCHMARK(BM_WeatherDocumentFromCache)->Unit(benchmark::kMicrosecond);

void BM_BuildWeatherDocument(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(
        WeatherDocument::build(Place::fromDegrees(35.7, 139.7), kPinnedNow, {}).dump());
}
BENCHMARK(BM_BuildWeatherDocument)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // One log line per request would drown the results.
  corvane::foundation::Console::setSink([](std::string_view) {});
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!rounds.empty()) {
    std::vector<double> wall;
    std::vector<double> cpu;
    std::printf("weather request against its encryption alone, ms per request:\n");
    for (const Round& r : rounds) {
      wall.push_back(r.requestMs / r.encryptionMs);
      cpu.push_back(r.serviceCpuMs / r.encryptionCpuMs);
      std::printf(
          "  request %.3f (service cpu %.3f, client cpu %.3f), encryption %.3f (cpu %.3f): "
          "%.2f, service cpu %.2f\n",
          r.requestMs, r.serviceCpuMs, r.clientCpuMs, r.encryptionMs, r.encryptionCpuMs,
          wall.back(), cpu.back());
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("rounds from %.2f to %.2f; service cpu from %.2f to %.2f\n", wall.front(),
                wall.back(), cpu.front(), cpu.back());
    // The goal's figure (a request costs at most 1.5 times its encryption), on a line of its
    // own: the median of the rounds. The processor time the service spends on a request
    // against the encryption's is the same question asked without the waits of a busy
    // machine.
    std::printf("weather_request_over_encryption=%.2f\n", wall[wall.size() / 2]);
    std::printf("weather_request_service_cpu_over_encryption=%.2f\n", cpu[cpu.size() / 2]);
  }
  return 0;
}
