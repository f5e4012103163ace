/*
 * Tests WeatherServiceClient through a FakeHttpTransport, which records each request and lets a
 * test answer or fail it by index. The fixture installs service settings with a base URL and
 * secret, resets the stored defaults, and builds the client over an HttpClient that wraps the
 * fake. Requests that carry a bearer token are held until the token exchange answers, then sent in
 * the order they were asked; the IP lookup skips that wait. The tests also check what a token
 * answer stores under Key_AccessToken, that failure log lines leave out the URL, and which
 * coordinates count as usable.
 */
#include "Corvane/main/WeatherServiceClient.h"

#include <cmath>

#include <gtest/gtest.h>

#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/FakeHttpTransport.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::app {
namespace {

using foundation::Result;
using net::FakeHttpTransport;
using net::HttpMethod;

// The tests look for this exact text in the token URL and check that no console line contains it.
constexpr const char* kSecret = "s3cr3t-0123456789abcdef0123456789abcdef0123456789abcdef01234567";

class WeatherServiceClientTest : public ::testing::Test {
 protected:
  // The settings are installed before the client is made, because request URLs are built from the
  // current base URL and secret.
  WeatherServiceClientTest() {
    shared::ServiceSettings settings;
    settings.baseURL = "https://service.test";
    settings.apiSecret = kSecret;
    shared::ServiceSettings::setCurrent(settings);
    foundation::UserDefaults::resetSharedInstancesForTesting();
    client_ = WeatherServiceClient::make(std::make_shared<net::HttpClient>(transport_));
  }
  // Restores the settings so this fixture's base URL and secret do not carry into other suites.
  ~WeatherServiceClientTest() override { shared::ServiceSettings::resetCurrent(); }

  // Records each text answer as "kind:ok" or "kind:fail".
  WeatherServiceClient::TextAnswer record(std::string kind) {
    return [this, kind](Result<std::string> answer) {
      answers_.push_back(kind + (answer.ok() ? ":ok" : ":fail"));
    };
  }
  std::optional<std::string> bearerOf(std::size_t index) const {
    return transport_->request(index).header("Authorization");
  }

  testing::TestEnvironment env_;
  // The fake is shared with the HttpClient, so the test keeps reaching the same object after
  // handing it over.
  std::shared_ptr<FakeHttpTransport> transport_ = std::make_shared<FakeHttpTransport>();
  std::shared_ptr<WeatherServiceClient> client_;
  std::vector<std::string> answers_;
};

// Until the token answers, only the token POST leaves, with no headers. The three bearer requests
// wait, so four count as outstanding.
TEST_F(WeatherServiceClientTest, bearerRequestsWaitForTheTokenAndLeaveInAskOrder) {
  client_->requestToken();
  client_->requestWeather(31.23, 121.47, record("weather"));
  client_->requestAirQuality(31.23, 121.47, record("air"));
  client_->requestWeather(39.9, 116.4, record("weather2"));
  env_.runUntilIdle();
  ASSERT_EQ(transport_->requestCount(), 1u);
  EXPECT_EQ(transport_->request(0).method, HttpMethod::Post);
  EXPECT_TRUE(transport_->request(0).headers.empty());
  EXPECT_EQ(transport_->request(0).url,
            std::string("https://service.test/app/corvane/v2/gettoken.aspx?id=6499000001&secret=") +
                kSecret);
  EXPECT_EQ(client_->outstandingCount(), 4u);

  // Answering the token releases the queue. Requests 1 to 3 leave in the order they were asked,
  // each with "Bearer abc" and a 5 second timeout, and the token is stored.
  transport_->respond(0, 200, R"({"access_token":"abc"})");
  env_.runUntilIdle();
  ASSERT_EQ(transport_->requestCount(), 4u);
  EXPECT_NE(transport_->request(1).url.find("getweather.aspx?id=6499000001&secret="),
            std::string::npos);
  // Coordinates are written with one decimal: 31.23 becomes 31.2 and 121.47 becomes 121.5.
  EXPECT_NE(transport_->request(1).url.find("&latitude=31.2&longitude=121.5"), std::string::npos);
  EXPECT_NE(transport_->request(2).url.find("getairquality.aspx"), std::string::npos);
  EXPECT_NE(transport_->request(3).url.find("&latitude=39.9&longitude=116.4"), std::string::npos);
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(bearerOf(i), "Bearer abc");
    EXPECT_EQ(transport_->request(i).timeoutSeconds, 5.0);
  }
  EXPECT_EQ(foundation::UserDefaults::standard()->string("Key_AccessToken"), "abc");

  // After the exchange a request leaves at once; the second source waits 15 seconds.
  client_->requestAirQuality2(31.23, 121.47, record("air2"));
  // The request is checked without running the environment, because the token is already held.
  ASSERT_EQ(transport_->requestCount(), 5u);
  EXPECT_NE(transport_->request(4).url.find("getairquality2.aspx"), std::string::npos);
  EXPECT_EQ(transport_->request(4).timeoutSeconds, 15.0);

  // Answers arrive in response order, not request order: air answers first, then weather fails
  // with a timeout. The body "x" is not JSON, yet it still counts as ok for a text answer.
  transport_->respond(2, 200, "x");
  transport_->fail(1, foundation::makeError(foundation::ErrorKind::Timeout, "timed out"));
  env_.runUntilIdle();
  EXPECT_EQ(answers_, (std::vector<std::string>{"air:ok", "weather:fail"}));
  // weather2 and air2 are still unanswered.
  EXPECT_EQ(client_->outstandingCount(), 2u);
}

// Every failing token answer still ends the exchange and releases the queued request, which then
// carries an empty "Bearer ". Only a numeric access_token is stored, as its digits.
TEST_F(WeatherServiceClientTest, tokenAnswersThatStoreNothing) {
  struct Case {
    const char* body;
    int status;
    const char* bearer;
    std::optional<std::string> stored;
  } cases[] = {{R"({"access_token":""})", 200, "Bearer ", std::nullopt},
               {R"({"access_token":null})", 200, "Bearer ", std::nullopt},
               {R"({"other":"x"})", 200, "Bearer ", std::nullopt},
               {"not json", 200, "Bearer ", std::nullopt},
               {"", 500, "Bearer ", std::nullopt},
               {R"({"access_token":12345})", 200, "Bearer 12345", "12345"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    foundation::UserDefaults::standard()->remove("Key_AccessToken");
    auto transport = std::make_shared<FakeHttpTransport>();
    auto client = WeatherServiceClient::make(std::make_shared<net::HttpClient>(transport));
    client->requestToken();
    client->requestWeather(1, 1, [](Result<std::string>) {});
    // The token is answered before the loop runs, so the weather request is still queued when the
    // exchange ends.
    transport->respond(0, c.status, c.body);
    env_.runUntilIdle();
    EXPECT_EQ(client->tokenState(), WeatherServiceClient::TokenState::ended);
    ASSERT_EQ(transport->requestCount(), 2u);
    EXPECT_EQ(transport->request(1).header("Authorization"), c.bearer);
    EXPECT_EQ(foundation::UserDefaults::standard()->string("Key_AccessToken"), c.stored);
  }
}

// The IP lookup leaves at once while the token is pending, with no headers.
TEST_F(WeatherServiceClientTest, ipLookupNeverWaitsAndCarriesNoToken) {
  client_->requestToken();
  std::optional<double> latitude;
  // The field "lat" arrives as the string "35.6", and asDouble still yields 35.6.
  client_->requestIPLocation(
      [&](Result<json::Value> answer) { latitude = (*answer)["lat"].asDouble(); });
  ASSERT_EQ(transport_->requestCount(), 2u);
  EXPECT_TRUE(transport_->request(1).headers.empty());
  EXPECT_EQ(transport_->request(1).timeoutSeconds, 5.0);
  EXPECT_NE(transport_->request(1).url.find("getipaddress.aspx?id=6499000001&secret="),
            std::string::npos);
  transport_->respond(1, 200, R"({"lat":"35.6","lon":"139.7"})");
  env_.runUntilIdle();
  EXPECT_EQ(latitude, 35.6);
}

// A failed token request logs exactly one line, made of the method name and the error message.
TEST_F(WeatherServiceClientTest, failureLinesNameTheFailureNotTheURL) {
  foundation::ConsoleCapture console;
  client_->requestToken();
  transport_->fail(0, foundation::makeError(foundation::ErrorKind::Refused, "connection refused"));
  env_.runUntilIdle();
  ASSERT_EQ(console.lines().size(), 1u);
  EXPECT_EQ(console.lines()[0], "requestToken failure: connection refused");
  for (const auto& line : console.lines()) {
    EXPECT_EQ(line.find(kSecret), std::string::npos);
    EXPECT_EQ(line.find("secret="), std::string::npos);
  }
}

// Zero on either axis, including -0.0, and NaN on either axis are rejected. 0.04 and -0.04 are
// accepted even though one decimal prints them as 0.0.
TEST(WeatherServiceClientPoint, zeroOrNaNCoordinatesAreNotAsked) {
  struct Case {
    double latitude;
    double longitude;
    bool usable;
  } cases[] = {{0, 10, false},
               {10, 0, false},
               {-0.0, 10, false},
               {10, -0.0, false},
               {std::nan(""), 10, false},
               {10, std::nan(""), false},
               {0.04, -0.04, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.latitude);
    EXPECT_EQ(WeatherServiceClient::isUsablePoint(c.latitude, c.longitude), c.usable);
  }
}

}  // namespace
}  // namespace corvane::app
