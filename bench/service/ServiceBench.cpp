// Requests per second for getweather.aspx over keep-alive TLS on loopback, and the share of
// that time the service spends encrypting the answer. Loopback only; loops are bounded by
// Google Benchmark's time limits.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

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

double requestsPerSecond = 0;
double encryptShare = 0;

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_GetWeatherOverKeepAliveTls(benchmark::State& state) {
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

  std::size_t bytes = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    auto answer = client.Get(path.c_str(), headers);
    if (!answer || answer->status != 200) {
      state.SkipWithError("request failed");
      return;
    }
    bytes += answer->body.size();
  }
  double perRequest = secondsSince(start) / static_cast<double>(state.iterations());

  // The same encryption the service does for each of those answers, timed alone.
  ResponseCipher cipher = ResponseCipher::fromKey(service.credentials().clientKey.get()).value();
  std::string document =
      WeatherDocument::build(Place::fromDegrees(35.7, 139.7), kPinnedNow, {}).dump();
  constexpr int kEncryptions = 50;
  auto encryptStart = std::chrono::steady_clock::now();
  for (int i = 0; i < kEncryptions; ++i) benchmark::DoNotOptimize(cipher.encrypt(document));
  double perEncryption = secondsSince(encryptStart) / kEncryptions;

  requestsPerSecond = 1.0 / perRequest;
  encryptShare = perEncryption / perRequest;
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["requests_per_s"] = requestsPerSecond;
  state.counters["encrypt_share"] = encryptShare;
}
BENCHMARK(BM_GetWeatherOverKeepAliveTls)
    ->UseRealTime()
    ->MinTime(2.0)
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
  if (requestsPerSecond > 0) {
    std::printf("getweather.aspx over keep-alive TLS on loopback: %.0f requests per second\n",
                requestsPerSecond);
    std::printf("share of that time spent encrypting the answer: %.0f %%\n", encryptShare * 100.0);
    // The goal's figure (a request costs at most 1.5 times its encryption), on a line of its own.
    std::printf("weather_request_over_encryption=%.2f\n", 1.0 / encryptShare);
  }
  return 0;
}
