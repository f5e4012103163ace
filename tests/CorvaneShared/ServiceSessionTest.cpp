/*
 * Tests how ServiceSession asks for a token, stores it and sends it as the bearer, then builds
 * data requests and turns answers into documents, all over a FakeHttpTransport whose requests each
 * test answers by index. Each session is built by the fixture's session(), which routes its
 * failure and decrypt reports into the lines vector as "<step number> <text>". After a response or
 * failure is queued, the test must call env.runUntilIdle() before any callback or stored state is
 * visible. The fixture injects settings with an https base, so requests can be built, and removes
 * them again afterwards.
 */
#include "CorvaneShared/ServiceSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/FakeHttpTransport.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::shared {
namespace {

using foundation::Error;
using foundation::ErrorKind;
using foundation::Result;

class ServiceSessionTest : public ::testing::Test {
 protected:
  ServiceSessionTest() {
    ServiceSettings settings;
    settings.baseURL = "https://service.test";
    settings.apiSecret = "s3cr3t";
    ServiceSettings::setCurrent(settings);
    // Starts this test with fresh shared defaults instances, so a token stored by an earlier test
    // is not read here.
    foundation::UserDefaults::resetSharedInstancesForTesting();
  }
  // Drops the injected settings so that later tests load their own.
  ~ServiceSessionTest() override { ServiceSettings::resetCurrent(); }

  // An empty tokenKey keeps the token in memory only, as the "kept in memory only" case checks;
  // token is the bearer the session starts with.
  std::shared_ptr<ServiceSession> session(std::string tokenKey = {}, std::string token = {}) {
    ServiceSession::Options options;
    options.http = std::make_shared<net::HttpClient>(transport);
    options.weatherTimeoutSeconds = 4;
    options.airQualityTimeoutSeconds = 6;
    options.airQualityFallbackTimeoutSeconds = 16;
    options.tokenDefaultsKey = std::move(tokenKey);
    options.token = std::move(token);
    // Each printed line starts with the step's integer value, so a weather failure appears as "1
    // timed out".
    options.printFailure = [this](ServiceStep step, const Error& error) {
      lines.push_back(std::to_string(static_cast<int>(step)) + " " + error.message);
    };
    options.printDecrypt = [this](ServiceStep step, bool decrypted) {
      lines.push_back(decryptLine(std::to_string(static_cast<int>(step)), decrypted));
    };
    return ServiceSession::make(std::move(options));
  }

  testing::TestEnvironment env;
  // HttpClient takes this pointer when session() runs, so a transport swapped in later reaches
  // only sessions built after the swap.
  std::shared_ptr<net::FakeHttpTransport> transport = std::make_shared<net::FakeHttpTransport>();
  std::vector<std::string> lines;
};

// Each case starts from a fresh transport and an initial bearer "old". It then checks what the
// token answer does to the bearer, to the defaults and to the printed lines, and that a later
// request carries that bearer.
TEST_F(ServiceSessionTest, aTokenIsKeptWhereTheDeliverableSaysAndCarriedAsTheBearer) {
  const struct {
    const char* what;
    const char* tokenKey;
    const char* answer;  // nullptr: the request fails
    const char* bearer;
    bool stored;
  } cases[] = {
      {"kept in the defaults", "Key_AccessToken", R"({"access_token":"tok"})", "Bearer tok", true},
      {"kept in memory only", "", R"({"access_token":"tok"})", "Bearer tok", false},
      {"a number as its text", "Key_AccessToken", R"({"access_token":42})", "Bearer 42", true},
      {"an empty token keeps the old", "Key_AccessToken", R"({"access_token":""})", "Bearer old",
       false},
      {"a failure keeps the old", "Key_AccessToken", nullptr, "Bearer old", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears any token stored by the previous case, so stored.has_value() reflects this case
    // alone.
    foundation::UserDefaults::standard()->remove("Key_AccessToken");
    // Gives this case a new transport, so its token request is request 0 and the data request is
    // request 1.
    transport = std::make_shared<net::FakeHttpTransport>();
    lines.clear();
    auto tested = session(c.tokenKey, "old");
    int ended = 0;
    tested->requestToken([&ended] { ++ended; });
    ASSERT_EQ(transport->requestCount(), 1u);
    // The token request goes out with no headers, so no Authorization header is sent yet.
    EXPECT_TRUE(transport->request(0).headers.empty());
    if (c.answer) {
      transport->respond(0, 200, c.answer, "application/json");
    } else {
      transport->fail(0, Error{ErrorKind::Refused, "connection refused", 0});
    }
    env.runUntilIdle();
    EXPECT_EQ(ended, 1);
    // A numeric access_token, such as 42, is taken as the text "42". An empty token or a failed
    // request leaves "old" in place and stores nothing.
    EXPECT_EQ(tested->bearer(), c.bearer);
    const auto stored = foundation::UserDefaults::standard()->string("Key_AccessToken");
    EXPECT_EQ(stored.has_value(), c.stored);
    // Only the failed request prints a line. A good answer, even one with an empty token, prints
    // none.
    EXPECT_EQ(lines.size(), c.answer ? 0u : 1u);

    // The fallback step takes airQualityFallbackTimeoutSeconds (16) and rounds coordinates to one
    // decimal: 31.23 gives "31.2" and -0.04 gives "-0.0", keeping the sign.
    tested->request(ServiceStep::airQualityFallback, 31.23, -0.04, [](Result<std::string>) {});
    env.runUntilIdle();
    const net::HttpRequest& request = transport->request(1);
    EXPECT_EQ(request.header("Authorization"), c.bearer);
    EXPECT_EQ(request.timeoutSeconds, 16.0);
    EXPECT_NE(request.url.find("getairquality2.aspx?id="), std::string::npos);
    EXPECT_NE(request.url.find("&latitude=31.2&longitude=-0.0"), std::string::npos);
  }
}

// The session is released before its token answer arrives. The callback then never runs and
// nothing is written to the defaults, so a pending request does not keep the session alive.
TEST_F(ServiceSessionTest, aTokenAnswerForASessionGoneIsDropped) {
  auto tested = session("Key_AccessToken");
  bool ended = false;
  tested->requestToken([&ended] { ended = true; });
  tested.reset();
  transport->respond(0, 200, R"({"access_token":"tok"})", "application/json");
  env.runUntilIdle();
  EXPECT_FALSE(ended);
  EXPECT_FALSE(foundation::UserDefaults::standard()->string("Key_AccessToken").has_value());
}

TEST_F(ServiceSessionTest, readingAnAnswerPrintsTheDeliverablesLinesAndGivesOnlyDocuments) {
  auto tested = session();
  EXPECT_FALSE(tested->readWeather(Error{ErrorKind::Timeout, "timed out", 0}, UnitSystem::metric));
  EXPECT_FALSE(tested->readAirQuality(ServiceStep::airQuality, std::string("not base64")));
  // Refused by its size alone: no decryption is tried, so no decrypt line.
  EXPECT_FALSE(
      tested->readAirQuality(ServiceStep::airQualityFallback, std::string(300 * 1024, 'A')));
  EXPECT_FALSE(tested->weather("{}", UnitSystem::metric));
  // readWeather given an Error prints its message, and undecodable air-quality text prints only
  // "decrypt:false". The oversized answer prints the size refusal under step 3, and "{}" prints
  // the parse reason under step 1.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "1 timed out", "2 decrypt:false", "3 the answer is larger than 262144 bytes",
                       "1 no current weather: conditionsshort.observation is not an object"}));

  // airQuality gives a value only when the whole text parses as one JSON object. Arrays, scalars,
  // NaN, empty or truncated text, and an object followed by more text all give nothing.
  const struct {
    const char* clear;
    bool object;
  } texts[] = {{R"({"a":1})", true}, {"{}", true},    {"[1]", false}, {"42", false},
               {"\"text\"", false},  {"null", false}, {"NaN", false}, {"", false},
               {"{\"a\":", false},   {"{} {}", false}};
  for (const auto& t : texts) {
    SCOPED_TRACE(t.clear);
    EXPECT_EQ(tested->airQuality(ServiceStep::airQuality, t.clear).has_value(), t.object);
  }
}

// Without settings every request of every refresh fails for the one reason their line gives;
// a failure line per request (two per widget) would bury it.
TEST_F(ServiceSessionTest, settingsThatCannotReachAServiceAreSaidOnceAndNotPerRequest) {
  ServiceSettings::resetCurrent();  // loaded again: the device directory holds none
  // Captures console output, so the test can count how often the settings problem is printed.
  foundation::ConsoleCapture console;
  const Error unusable{ErrorKind::InvalidInput, "HTTP request failed: the URL is not usable", 0};
  // Three sessions stand for three widgets. Each one's token request fails with the unusable-URL
  // error, and then its weather read gets the same error.
  for (int widget = 0; widget < 3; ++widget) {
    auto tested = session();
    tested->requestToken({});
    transport->fail(transport->requestCount() - 1, unusable);
    env.runUntilIdle();
    EXPECT_FALSE(tested->readWeather(unusable, UnitSystem::metric));
  }
  // None of the failures reaches printFailure. The single console line below is the only report.
  EXPECT_TRUE(lines.empty());
  ASSERT_EQ(console.lines().size(), 1u);
  // The one line names the settings file as what needs mending.
  EXPECT_NE(console.lines()[0].find("config/service.json"), std::string::npos);
}

}  // namespace
}  // namespace corvane::shared
