/*
 * Drives a weather service through handle with a method, a path, a query multimap and
 * authorization values, and reads status, content type and body. The flow is as follows. A POST to
 * the token endpoint with id and secret returns JSON with access_token. Data endpoints take a GET
 * with "Bearer <token>" and coordinates, and answer with Base64 that decryptWithOpenSsl opens
 * using the fixture's RSA key. The IP-location endpoint and the attribution page answer plainly,
 * and every refusal is a short text/plain body. The fixture's virtual clock decides token expiry.
 */
#include "service/WeatherService.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "service/ServiceCredentials.h"
#include "tests/service/ServiceTestSupport.h"

namespace corvane::service {
namespace {

using nlohmann::json;
using Query = std::multimap<std::string, std::string>;

// Goes into config.pinnedNowSeconds. Token expiry is driven separately by clock_.
constexpr double kServiceNow = 1705287600;

class WeatherServiceTest : public ::testing::Test {
 protected:
  WeatherServiceTest() { rebuild({}); }

  // Overwrites the secret, the pinned time and the IP location on any config passed in, so tests
  // set only the options they care about. Tests fetch a new token after each rebuild.
  void rebuild(ServiceConfig config) {
    config.apiSecret = secret_;
    config.pinnedNowSeconds = kServiceNow;
    config.ipLatitude = 35.689499;
    config.ipLongitude = 139.691711;
    // Answers are encrypted for key_, the same key decrypted uses.
    service_ = std::make_unique<WeatherService>(config, ResponseCipher::fromKey(key_.get()).value(),
                                                clock_);
  }

  // Query is a multimap, so a key can appear twice, as the "secret twice" case needs.
  Query credentials() const { return {{"id", "6499000001"}, {"secret", secret_}}; }
  Query at(const std::string& lat, const std::string& lon) const {
    Query q = credentials();
    q.emplace("latitude", lat);
    q.emplace("longitude", lon);
    return q;
  }
  static std::string path(const std::string& endpoint) { return "/app/corvane/v2/" + endpoint; }

  std::string token() {
    ServiceResponse r = service_->handle({"POST", path("gettoken.aspx"), credentials(), {}});
    EXPECT_EQ(r.status, 200);
    return json::parse(r.body)["access_token"].get<std::string>();
  }

  ServiceResponse get(const std::string& endpoint, Query query, std::vector<std::string> auth) {
    return service_->handle({"GET", path(endpoint), std::move(query), std::move(auth)});
  }

  json decrypted(const ServiceResponse& r) {
    EXPECT_EQ(r.status, 200) << r.body;
    // Parsing with exceptions off turns a failed decryption, which returns an empty string, into a
    // discarded value instead of a throw, and the checks that follow then fail.
    return json::parse(testing::decryptWithOpenSsl(r.body, key_.get()), nullptr, false);
  }

  // Starts at 1,000,000 s. Only set() moves it.
  foundation::VirtualClock clock_{1'000'000.0};
  security::PkeyHandle key_ = testing::makeClientKey();
  std::string secret_ = randomAlphanumeric(64);
  std::unique_ptr<WeatherService> service_;
};

TEST_F(WeatherServiceTest, tokenThenEncryptedDocumentsForEveryDataEndpoint) {
  std::string bearer = "Bearer " + token();
  json weather = decrypted(get("getweather.aspx", at("35.7", "139.7"), {bearer}));
  EXPECT_TRUE(weather.contains("conditionsshort"));
  EXPECT_EQ(weather["fcsthourly24short"]["forecasts"].size(), 24u);
  EXPECT_EQ(weather["fcstdaily10short"]["forecasts"].size(), 11u);
  EXPECT_TRUE(decrypted(get("getairquality.aspx", at("35.7", "139.7"), {bearer}))
                  .contains("globalairquality"));
  EXPECT_TRUE(
      decrypted(get("getairquality2.aspx", at("35.7", "139.7"), {bearer})).contains("data"));
}

TEST_F(WeatherServiceTest, ipLocationIsPlainJsonWithoutAToken) {
  // No token is sent, and the answer is unencrypted JSON carrying the configured coordinates.
  ServiceResponse r = get("getipaddress.aspx", credentials(), {});
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(json::parse(r.body), (json{{"lat", 35.689499}, {"lon", 139.691711}}));
}

TEST_F(WeatherServiceTest, theAttributionPageIsOpenToAnyoneAndNamesItsSources) {
  ServiceResponse page = service_->handle({"GET", "/legal-attribution.html", {}, {}});
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.contentType, "text/html; charset=utf-8");
  for (const char* source :
       {"GeoNames", "CC BY 4.0", "Natural Earth", "public domain", "Climate grid", "DotGothic16",
        "SIL Open Font License 1.1", "WenQuanYi", "efont", "Unifont", "DejaVu Sans"}) {
    SCOPED_TRACE(source);
    EXPECT_NE(page.body.find(source), std::string::npos);
  }
  ServiceResponse posted = service_->handle({"POST", "/legal-attribution.html", {}, {}});
  EXPECT_EQ(posted.status, 405);
  // The path must match exactly: ".htm" is not found.
  EXPECT_EQ(service_->handle({"GET", "/legal-attribution.htm", {}, {}}).status, 404);
}

TEST_F(WeatherServiceTest, refusesWithAShortPlainAnswer) {
  std::string bearer = "Bearer " + token();
  Query wrongSecret = at("35.7", "139.7");
  // Same length as the real secret, different content.
  wrongSecret.find("secret")->second = randomAlphanumeric(64);
  Query shortSecret = at("35.7", "139.7");
  shortSecret.find("secret")->second = secret_.substr(0, 63);
  Query twoSecrets = at("35.7", "139.7");
  // A second copy of the correct secret is still refused.
  twoSecrets.emplace("secret", secret_);
  Query wrongId = at("35.7", "139.7");
  wrongId.find("id")->second = "6499000002";
  Query noId = at("35.7", "139.7");
  noId.erase("id");
  Query noLatitude = credentials();
  noLatitude.emplace("longitude", "139.7");

  struct Case {
    const char* name;
    std::string method;
    std::string endpoint;
    Query query;
    std::vector<std::string> auth;
    int status;
  };
  // The status tells the failure apart: 404 for an unknown path, 405 for the wrong method, 403 for
  // id or secret, 401 for the token, and 400 for coordinates that are missing, malformed or out of
  // range.
  std::vector<Case> cases{
      {"unknown path", "GET", "getforecast.aspx", at("35.7", "139.7"), {bearer}, 404},
      {"token by GET", "GET", "gettoken.aspx", credentials(), {}, 405},
      {"weather by POST", "POST", "getweather.aspx", at("35.7", "139.7"), {bearer}, 405},
      {"wrong secret", "GET", "getweather.aspx", wrongSecret, {bearer}, 403},
      {"secret one short", "GET", "getweather.aspx", shortSecret, {bearer}, 403},
      {"secret twice", "GET", "getweather.aspx", twoSecrets, {bearer}, 403},
      {"wrong id", "GET", "getweather.aspx", wrongId, {bearer}, 403},
      {"no id", "GET", "getweather.aspx", noId, {bearer}, 403},
      {"token with wrong secret", "POST", "gettoken.aspx", wrongSecret, {}, 403},
      {"ip with wrong secret", "GET", "getipaddress.aspx", wrongSecret, {}, 403},
      {"no bearer", "GET", "getweather.aspx", at("35.7", "139.7"), {}, 401},
      {"empty bearer", "GET", "getairquality.aspx", at("35.7", "139.7"), {"Bearer "}, 401},
      {"unknown token",
       "GET",
       "getairquality2.aspx",
       at("35.7", "139.7"),
       {"Bearer " + randomAlphanumeric(48)},
       401},
      {"other scheme",
       "GET",
       "getweather.aspx",
       at("35.7", "139.7"),
       {"Basic " + bearer.substr(7)},
       401},
      {"two bearers", "GET", "getweather.aspx", at("35.7", "139.7"), {bearer, bearer}, 401},
      {"no latitude", "GET", "getweather.aspx", noLatitude, {bearer}, 400},
      {"word", "GET", "getweather.aspx", at("abc", "139.7"), {bearer}, 400},
      {"empty", "GET", "getweather.aspx", at("", "139.7"), {bearer}, 400},
      {"latitude 90.1", "GET", "getweather.aspx", at("90.1", "0"), {bearer}, 400},
      {"longitude -180.1", "GET", "getweather.aspx", at("0", "-180.1"), {bearer}, 400},
      {"nan", "GET", "getweather.aspx", at("nan", "1"), {bearer}, 400},
      {"inf", "GET", "getweather.aspx", at("1", "inf"), {bearer}, 400},
      {"exponent", "GET", "getweather.aspx", at("1e1", "1"), {bearer}, 400},
      {"leading space", "GET", "getweather.aspx", at(" 35.7", "139.7"), {bearer}, 400},
      {"hex", "GET", "getweather.aspx", at("0x10", "1"), {bearer}, 400},
      {"minus alone", "GET", "getweather.aspx", at("-", "1"), {bearer}, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceResponse r = service_->handle({c.method, path(c.endpoint), c.query, c.auth});
    EXPECT_EQ(r.status, c.status);
    // rfind with position 0 checks that the content type starts with "text/plain".
    EXPECT_LT(r.body.size(), 40u) << "errors are short and never encrypted";
    EXPECT_EQ(r.contentType.rfind("text/plain", 0), 0u);
  }
}

TEST_F(WeatherServiceTest, coordinatesAtTheLimitsAreAccepted) {
  std::string bearer = "Bearer " + token();
  // Both ±90 and ±180 are inside the accepted range, with or without a decimal.
  for (auto [lat, lon] :
       {std::pair{"90", "180"}, std::pair{"-90.0", "-180.0"}, std::pair{"0", "0"}}) {
    SCOPED_TRACE(lat);
    EXPECT_EQ(get("getweather.aspx", at(lat, lon), {bearer}).status, 200);
  }
}

TEST_F(WeatherServiceTest, anExpiredTokenIsRefused) {
  std::string bearer = "Bearer " + token();
  // Issued at the clock's start, the token is accepted 3599 s later and refused at 3600.
  clock_.set(clock_.now() + 3599);
  EXPECT_EQ(get("getweather.aspx", at("35.7", "139.7"), {bearer}).status, 200);
  clock_.set(clock_.now() + 1);
  EXPECT_EQ(get("getweather.aspx", at("35.7", "139.7"), {bearer}).status, 401);
}

TEST_F(WeatherServiceTest, edgeOptionsReachTheAnswers) {
  ServiceConfig config;
  // Makes the first air-quality endpoint fail while the second keeps answering.
  config.airQualityFails = true;
  config.documents.airQualitySource = "mock";
  config.documents.omittedProducts = {"conditionsshort"};
  rebuild(config);
  std::string bearer = "Bearer " + token();
  ServiceResponse failing = get("getairquality.aspx", at("35.7", "139.7"), {bearer});
  // The failure is a short plain 503, not an encrypted document.
  EXPECT_EQ(failing.status, 503);
  EXPECT_LT(failing.body.size(), 40u);
  EXPECT_EQ(decrypted(get("getairquality2.aspx", at("35.7", "139.7"), {bearer}))["data"]["aqi"]
                .is_number(),
            true);
  EXPECT_FALSE(
      decrypted(get("getweather.aspx", at("35.7", "139.7"), {bearer})).contains("conditionsshort"));

  config.airQualityFails = false;
  rebuild(config);
  // The rebuilt service needs a token of its own.
  bearer = "Bearer " + token();
  EXPECT_EQ(decrypted(get("getairquality.aspx", at("35.7", "139.7"),
                          {bearer}))["globalairquality"][0]["source"],
            "mock");
}

}  // namespace
}  // namespace corvane::service
