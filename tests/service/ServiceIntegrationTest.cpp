// The service as the clients meet it: the program on a free loopback port in a temporary
// device directory, reached with the project's HTTP client and read with its decryption.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "CorvaneShared/ResponseDecryption.h"
#include "CorvaneShared/ServiceEndpoints.h"
#include "CorvaneShared/ServiceSettings.h"
#include "CorvaneShared/WeatherPhrases.h"
#include "platform/foundation/MainLoop.h"
#include "platform/json/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/security/Base64.h"
#include "service/LocalTime.h"
#include "service/WeatherDocument.h"
#include "tests/service/RawTlsClient.h"
#include "tests/service/ServiceProcess.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::service {
namespace {

using foundation::MainLoop;
using foundation::Result;
using net::HttpClient;
using net::HttpRequest;
using shared::ServiceEndpoints;
using shared::ServiceSettings;

// These carry six decimals so the tests can check that request URLs round them and that the
// IP-location answer echoes them exactly.
constexpr double kTokyoLatitude = 35.689499;
constexpr double kTokyoLongitude = 139.691711;
// This is passed as --now to every service, so forecast times are fixed and the exact expected
// document can be rebuilt here.
constexpr const char* kPinnedNow = "1705287600";  // 2024-01-15 12:00 JST

// The most memory a process has held so far (VmHWM), in kilobytes; 0 when unknown.
long peakKilobytes(pid_t pid) {
  // If the process is gone, the stream is left failed, getline never succeeds, and the result is
  // 0.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// Real sockets take real time: the main loop runs on the real clock and each test waits for
// its completions, with a generous bound instead of a fixed sleep.
class ServiceIntegrationTest : public ::testing::Test {
 protected:
  // runFor and now() must follow wall time here, because the service answers over real sockets.
  ServiceIntegrationTest() { MainLoop::main().useRealClock(); }
  // MainLoop::main() is shared by every test in the process, so it is reset after each one.
  ~ServiceIntegrationTest() override { MainLoop::main().reset(); }

  // Starts a service; its settings file becomes this process's settings.
  std::unique_ptr<testing::ServiceProcess> start(std::vector<std::string> arguments = {}) {
    // The pinned time and IP location are appended after the caller's arguments, so every started
    // service uses the same moment and place.
    arguments.insert(arguments.end(),
                     {"--now", kPinnedNow, "--ip-location", "35.689499,139.691711"});
    auto process = std::make_unique<testing::ServiceProcess>(env_.deviceDir(), arguments);
    // This is EXPECT rather than ASSERT: a failed start shows the service log, and the test
    // carries on with port 0, whose requests then fail.
    EXPECT_GT(process->port(), 0) << process->log();
    // Settings are loaded only after the listening line has been printed, so they hold this run's
    // port, secret and key rather than a stale or missing file.
    settings_ = ServiceSettings::load();
    // The client is given the service's CA file so TLS verification accepts the loopback server.
    client_.setCAFile(settings_.caFile);
    return process;
  }

  static void pumpUntil(const std::function<bool()>& done) {
    // The deadline is 30 seconds on the loop's clock; 20 ms slices let a finished request end the
    // wait early.
    const double end = MainLoop::main().now() + 30.0;
    while (!done() && MainLoop::main().now() < end) MainLoop::main().runFor(0.02);
  }

  Result<std::string> fetchText(HttpRequest request) {
    // The optional stays empty until the client's callback runs, and only pumping the loop
    // delivers that callback.
    std::optional<Result<std::string>> answer;
    client_.requestText(std::move(request), [&](Result<std::string> r) { answer = std::move(r); });
    pumpUntil([&] { return answer.has_value(); });
    // A missed deadline becomes a Timeout error, so callers always get a Result.
    if (!answer) return foundation::makeError(foundation::ErrorKind::Timeout, "no answer");
    return std::move(*answer);
  }

  Result<json::Value> fetchJson(HttpRequest request) {
    std::optional<Result<json::Value>> answer;
    client_.requestJson(std::move(request), [&](Result<json::Value> r) { answer = std::move(r); });
    pumpUntil([&] { return answer.has_value(); });
    if (!answer) return foundation::makeError(foundation::ErrorKind::Timeout, "no answer");
    return std::move(*answer);
  }

  std::string token() {
    // The token endpoint is called with an empty POST; the JSON answer's "access_token" field is
    // the bearer.
    auto answer = fetchJson(HttpRequest::post(ServiceEndpoints::tokenURL(settings_)));
    EXPECT_TRUE(answer.ok()) << (answer.ok() ? "" : answer.error().message);
    // On failure this returns an empty string, so later requests send "Bearer " with nothing after
    // it, the same as the "no token" case.
    return answer.ok() ? (*answer)["access_token"].asText() : "";
  }

  static HttpRequest withBearer(std::string url, const std::string& token) {
    // The 5-second request timeout is well inside the 30-second pump bound, so the client reports
    // the failure before pumpUntil gives up.
    return HttpRequest::get(std::move(url))
        .withHeader("Authorization", "Bearer " + token)
        .withTimeout(5);
  }

  // The decrypted document of a data request, or a null value.
  json::Value document(const std::string& url, const std::string& bearerToken) {
    auto answer = fetchText(withBearer(url, bearerToken));
    EXPECT_TRUE(answer.ok()) << (answer.ok() ? "" : answer.error().message);
    if (!answer) return {};
    // An empty decryption result fails the expectation here, before parse sees it.
    std::string text = shared::decryptResponse(*answer, settings_.privateKey);
    EXPECT_FALSE(text.empty());
    return json::parse(text);
  }

  int statusOf(HttpRequest request) {
    auto answer = fetchText(std::move(request));
    // Every success reads as 200. HTTP error answers give their own status, and transport failures
    // such as timeouts or TLS errors give -1.
    if (answer.ok()) return 200;
    return answer.error().kind == foundation::ErrorKind::HttpStatus ? answer.error().code : -1;
  }

  // env_ is declared first, so it is built before settings_ and client_ and destroyed after them;
  // the ServiceProcess that tests hold is a local, so it stops before the device directory goes
  // away.
  corvane::testing::TestEnvironment env_;
  ServiceSettings settings_;
  HttpClient client_;
};

TEST_F(ServiceIntegrationTest, tokenThenTokyoWeatherReadsAsPlausible) {
  auto service = start();
  std::string url = ServiceEndpoints::weatherURL(settings_, kTokyoLatitude, kTokyoLongitude);
  // The URL carries one decimal, so 35.689499 becomes 35.7 and 139.691711 becomes 139.7.
  EXPECT_NE(url.find("&latitude=35.7&longitude=139.7"), std::string::npos);
  json::Value doc = document(url, token());

  json::Value o = doc["conditionsshort"]["observation"];
  // This checks that the phrase is one the client's icon lookup recognises rather than one that
  // falls back to "blank".
  EXPECT_NE(shared::weatherIconName(o["wx_phrase"].asText()), "blank");
  EXPECT_GT(o["rh"].asDouble(), 0);
  EXPECT_LE(o["rh"].asDouble(), 100);
  EXPECT_FALSE(o["wdir_cardinal"].asText().empty());
  for (const char* unit : {"metric", "imperial"}) {
    SCOPED_TRACE(unit);
    json::Value u = o[unit];
    // The min ≤ temp ≤ max ordering must hold in both unit systems, not just the one the app
    // shows.
    EXPECT_LE(u["min_temp"].asDouble(), u["temp"].asDouble());
    EXPECT_LE(u["temp"].asDouble(), u["max_temp"].asDouble());
    EXPECT_GE(u["wspd"].asDouble(), 0);
  }
  // These bounds are loose plausibility limits for the pinned season and place, not exact values.
  EXPECT_GT(o["metric"]["temp"].asDouble(), -15);  // Tokyo in January
  EXPECT_LT(o["metric"]["temp"].asDouble(), 22);

  auto hourly = doc["fcsthourly24short"]["forecasts"].asArray();
  // ASSERT stops the test here, so the indexing below never reads past the end.
  ASSERT_EQ(hourly.size(), 24u);
  // The first hourly entry is the hour after the pinned moment, in local time with its +0900
  // offset.
  EXPECT_EQ(hourly[0]["fcst_valid_local"].asText(), "2024-01-15T13:00:00+0900");
  // fcst_valid is in seconds, so consecutive hourly entries are 3600 apart.
  EXPECT_EQ(hourly[1]["fcst_valid"].asInt64() - hourly[0]["fcst_valid"].asInt64(), 3600);
  EXPECT_NE(shared::weatherIconName(hourly[0]["phrase_32char"].asText()), "blank");

  auto daily = doc["fcstdaily10short"]["forecasts"].asArray();
  // Eleven daily entries are expected; the ASSERT also guards daily[2] below.
  ASSERT_EQ(daily.size(), 11u);
  EXPECT_EQ(daily[0]["dow"].asText(), "Monday");
  EXPECT_EQ(daily[1]["dow"].asText(), "Tuesday");
  // The first daily entry is valid from 07:00 local on the pinned day, not from the pinned hour.
  EXPECT_EQ(daily[0]["fcst_valid_local"].asText(), "2024-01-15T07:00:00+0900");
  EXPECT_EQ(daily[0]["sunrise"].asText().substr(0, 13), "2024-01-15T06");
  EXPECT_FALSE(daily[2]["moon_phase"].asText().empty());
  EXPECT_NE(shared::weatherIconName(daily[1]["day"]["phrase_32char"].asText()), "blank");
}

TEST_F(ServiceIntegrationTest, anAnswerOfManyBlocksRoundTripsExactly) {
  auto service = start();
  auto answer = fetchText(withBearer(
      ServiceEndpoints::weatherURL(settings_, kTokyoLatitude, kTokyoLongitude), token()));
  ASSERT_TRUE(answer.ok());
  // The strict decode fails on any character outside base64, so a malformed body stops the test
  // here.
  auto raw = security::base64DecodeStrict(*answer);
  ASSERT_TRUE(raw.ok());
  // Each encrypted block is 128 bytes, so the raw length divides evenly.
  EXPECT_EQ(raw->size() % 128, 0u);
  // More than 100 blocks means more than 12,800 bytes of ciphertext, enough to cross many block
  // boundaries.
  EXPECT_GT(raw->size() / 128, 100u);
  // The service builds the same document from the same place, time and zone data.
  std::string expected = WeatherDocument::build(Place::fromDegrees(35.7, 139.7),
                                                std::stod(kPinnedNow), {}, placeZoneOffset)
                             .dump();
  // Comparing the whole string exactly means any dropped, reordered or wrongly joined block fails.
  EXPECT_EQ(shared::decryptResponse(*answer, settings_.privateKey), expected);
}

TEST_F(ServiceIntegrationTest, bothAirQualitySourcesAndTheIpLocation) {
  auto service = start();
  std::string bearer = token();
  json::Value first =
      document(ServiceEndpoints::airQualityURL(settings_, kTokyoLatitude, kTokyoLongitude), bearer);
  json::Value g = first["globalairquality"][0];
  EXPECT_GT(g["air_quality_idx"].asInt64(), 0);
  EXPECT_NE(g["source"].asText(), "mock");
  // The primary answer lists six pollutants, the first of which is compared with pm25 below.
  EXPECT_EQ(g["pollutants"].size(), 6u);
  EXPECT_GT(g["pollutants"][0]["pollutant_amount"].asInt64(), 0);

  json::Value second = document(
      ServiceEndpoints::airQualityFallbackURL(settings_, kTokyoLatitude, kTokyoLongitude), bearer);
  // The fallback endpoint must report the same index and PM2.5 value as the primary one, so both
  // formats come from one reading.
  EXPECT_EQ(second["data"]["aqi"].asInt64(), g["air_quality_idx"].asInt64());
  EXPECT_EQ(second["data"]["iaqi"]["pm25"]["v"].asInt64(),
            g["pollutants"][0]["pollutant_amount"].asInt64());

  // The IP-address endpoint is called without a bearer token and must answer with the
  // --ip-location given in start().
  auto ip = fetchJson(HttpRequest::get(ServiceEndpoints::ipAddressURL(settings_)).withTimeout(5));
  ASSERT_TRUE(ip.ok());
  EXPECT_DOUBLE_EQ((*ip)["lat"].asDouble(), kTokyoLatitude);
  EXPECT_DOUBLE_EQ((*ip)["lon"].asDouble(), kTokyoLongitude);
}

TEST_F(ServiceIntegrationTest, refusalsCarryTheirStatus) {
  auto service = start();
  std::string bearer = token();
  // The copy differs from the real settings only in its secret, so URLs built from it are valid
  // apart from that.
  ServiceSettings wrongSecret = settings_;
  wrongSecret.apiSecret = std::string(64, 'a');
  struct Case {
    const char* name;
    HttpRequest request;
    int status;
  };
  std::vector<Case> cases{
      {"wrong secret", withBearer(ServiceEndpoints::weatherURL(wrongSecret, 35.7, 139.7), bearer),
       403},
      {"token with wrong secret", HttpRequest::post(ServiceEndpoints::tokenURL(wrongSecret)), 403},
      {"no token", withBearer(ServiceEndpoints::weatherURL(settings_, 35.7, 139.7), ""), 401},
      {"unknown token",
       withBearer(ServiceEndpoints::airQualityURL(settings_, 35.7, 139.7),
                  (bearer[0] == 'x' ? "y" : "x") + bearer.substr(1)),
       401},
      {"latitude 95", withBearer(ServiceEndpoints::weatherURL(settings_, 95.0, 139.7), bearer),
       400},
      {"longitude -181",
       withBearer(ServiceEndpoints::airQualityFallbackURL(settings_, 35.7, -181.0), bearer), 400},
      {"unknown path",
       HttpRequest::get(settings_.baseURL + "/app/corvane/v2/getsecrets.aspx").withTimeout(5), 404},
  };
  // The loop takes a non-const reference because each request is moved into statusOf.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(statusOf(std::move(c.request)), c.status);
  }
}

TEST_F(ServiceIntegrationTest, anExpiredTokenGets401) {
  // A lifetime of 0 makes the token expire by the time it is first used.
  auto service = start({"--token-lifetime", "0"});
  EXPECT_EQ(statusOf(withBearer(ServiceEndpoints::weatherURL(settings_, 35.7, 139.7), token())),
            401);
}

TEST_F(ServiceIntegrationTest, edgeDocumentsOnRequest) {
  // The mock source and zero index produce edge-case documents, and the daily forecast is left out
  // of the weather answer.
  auto service = start({"--aq-source", "mock", "--aq-index-zero", "--omit", "fcstdaily10short"});
  std::string bearer = token();
  json::Value first = document(ServiceEndpoints::airQualityURL(settings_, 35.7, 139.7), bearer);
  EXPECT_EQ(first["globalairquality"][0]["source"].asText(), "mock");
  EXPECT_EQ(first["globalairquality"][0]["air_quality_idx"].asInt64(), 0);
  json::Value weather = document(ServiceEndpoints::weatherURL(settings_, 35.7, 139.7), bearer);
  EXPECT_FALSE(weather.contains("fcstdaily10short"));
  EXPECT_TRUE(weather.contains("fcsthourly24short"));
  // The first service is stopped before the second starts in the same device directory and
  // rewrites the settings.
  service->stop();

  service = start({"--aq-fail"});
  // --aq-fail makes the air-quality endpoint answer 503, even with a valid token.
  EXPECT_EQ(statusOf(withBearer(ServiceEndpoints::airQualityURL(settings_, 35.7, 139.7), token())),
            503);
}

TEST_F(ServiceIntegrationTest, logsOneLinePerRequestWithoutSecretsTokensOrQueries) {
  auto service = start();
  std::string bearer = token();
  document(ServiceEndpoints::weatherURL(settings_, 35.7, 139.7), bearer);
  // A deliberately refused request makes the log also hold a 400 line.
  statusOf(withBearer(ServiceEndpoints::weatherURL(settings_, 95.0, 139.7), bearer));
  // Stopping the service first means the log is complete and the exit status is known before it is
  // checked.
  int status = service->stop();
  std::string log = service->log();
  // WIFEXITED is false when SIGTERM killed the process outright, so only a handled shutdown with
  // exit code 0 passes.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a clean stop on SIGTERM\n" << log;
  EXPECT_NE(log.find("POST /app/corvane/v2/gettoken.aspx 200 "), std::string::npos) << log;
  EXPECT_NE(log.find("GET /app/corvane/v2/getweather.aspx 200 "), std::string::npos) << log;
  EXPECT_NE(log.find("GET /app/corvane/v2/getweather.aspx 400 "), std::string::npos) << log;
  // The log must hold none of these: the secret, the bearer token, query parameter names, or
  // document content.
  EXPECT_EQ(log.find(settings_.apiSecret), std::string::npos);
  EXPECT_EQ(log.find(bearer), std::string::npos);
  EXPECT_EQ(log.find("latitude"), std::string::npos);
  EXPECT_EQ(log.find("conditionsshort"), std::string::npos);
}

TEST_F(ServiceIntegrationTest, aLaterStartReusesTheCredentialsAndFollowsThePort) {
  auto service = start();
  // The settings are copied before the restart, because start() overwrites settings_.
  ServiceSettings before = settings_;
  service->stop();
  service = start();
  EXPECT_EQ(settings_.apiSecret, before.apiSecret);
  EXPECT_EQ(settings_.privateKey, before.privateKey);
  EXPECT_EQ(settings_.caFile, before.caFile);
  // The credentials persist in the device directory, but the base URL must follow the new free
  // port.
  EXPECT_EQ(settings_.baseURL, "https://127.0.0.1:" + std::to_string(service->port()));
  // The old token died with the old process; a new one works.
  EXPECT_FALSE(document(ServiceEndpoints::weatherURL(settings_, 35.7, 139.7), token()).isNull());
}

TEST_F(ServiceIntegrationTest, malformedRequestsAreRefusedAndTheServiceCarriesOn) {
  auto service = start();
  // A raw httplib client lets the test send requests that the project's HTTP client would never
  // build.
  httplib::SSLClient raw("127.0.0.1", service->port());
  raw.set_ca_cert_path(settings_.caFile.c_str());
  raw.enable_server_certificate_verification(true);

  httplib::Headers many;
  // One hundred extra headers must make the service answer 431.
  for (int i = 0; i < 100; ++i) many.emplace("X-Filler-" + std::to_string(i), "1");
  auto crowded = raw.Get("/app/corvane/v2/getipaddress.aspx", many);
  ASSERT_TRUE(crowded);
  EXPECT_EQ(crowded->status, 431);

  auto heavy =
      raw.Post("/app/corvane/v2/gettoken.aspx", std::string(200 * 1024, 'x'), "text/plain");
  ASSERT_TRUE(heavy);
  EXPECT_EQ(heavy->status, 413);

  // The query has bad percent escapes, an empty id and a secret with no value; it must be refused
  // with 403.
  auto odd = raw.Get("/app/corvane/v2/getweather.aspx?latitude=%00%ff&longitude=%zz&id=&secret");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->status, 403);
  // A small body shows the refusal carries no reflected query or document.
  EXPECT_LT(odd->body.size(), 40u);

  // Plain HTTP to the TLS port is dropped; the service still answers afterwards.
  httplib::Client plainHttp("127.0.0.1", service->port());
  plainHttp.set_read_timeout(5, 0);
  auto notTls = plainHttp.Get("/app/corvane/v2/gettoken.aspx");
  // The dropped connection may give no response at all or an error status; either passes.
  EXPECT_TRUE(!notTls || notTls->status >= 400);
  // A fresh token shows the service still serves after the bad connection.
  EXPECT_FALSE(token().empty());
}

TEST_F(ServiceIntegrationTest, aChunkedBodyOf256MegabytesIsRefusedWhileMemoryStaysBounded) {
  auto service = start();
  // The baseline peak is taken before streaming; the ASSERT fails if /proc could not be read.
  const long before = peakKilobytes(service->pid());
  ASSERT_GT(before, 0);
  testing::RawTlsClient client(service->port(), 10);
  ASSERT_TRUE(
      client.send("POST /app/corvane/v2/gettoken.aspx HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                  "Transfer-Encoding: chunked\r\n\r\n"));
  // The chunk-size line "100000" is hex for 0x100000 = 1,048,576 bytes, matching the payload, so
  // each piece is one complete chunk.
  const std::string piece = "100000\r\n" + std::string(0x100000, 'x') + "\r\n";  // 1 MB chunks
  std::size_t sent = 0;
  // Pieces are sent until the service answers or 256 MiB have gone; sent receives the number of
  // bytes written.
  auto answer = client.streamUntilAnswered([&] { return piece; }, 256u << 20, sent);
  EXPECT_EQ(answer.status, 413) << answer.head;
  // An answer within 16 MiB means the service stopped reading after fewer than 16 one-MiB chunks.
  EXPECT_LT(sent, 16u << 20) << "the service kept reading";
  // VmHWM is in kilobytes, so 16 * 1024 allows at most 16 MiB of peak growth.
  EXPECT_LT(peakKilobytes(service->pid()) - before, 16 * 1024);
  // A fresh token proves the service survived the oversized stream.
  EXPECT_FALSE(token().empty());
}

}  // namespace
}  // namespace corvane::service
