/*
 * Tests drive the today-widget screen through the TodayTest fixture's fake network, event loop,
 * defaults store and console capture. Each test seeds the defaults and the app group's place,
 * loads the screen, then answers requests by their order: 0 is the token, 1 the weather, 2 the
 * first air-quality source and 3 the second. It then checks labels, images, cached defaults and
 * the requests sent. Looped cases call startCase() first, so each case begins from the fixture
 * again, and SCOPED_TRACE names the case that failed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CorvaneWidget/GlobalConfig.h"
#include "CorvaneWidget/PublicFunction.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Image.h"
#include "tests/CorvaneWidget/TodayFixture.h"
#include "tests/support/WeatherAnswers.h"

namespace corvane::today::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

std::string text(const std::weak_ptr<ui::Label>& outlet) {
  auto label = outlet.lock();
  return label && label->text() ? *label->text() : "<none>";
}

// Gives these tests their own suite name while sharing all of TodayTest's setup.
class TodayScreenTest : public TodayTest {};

// ---- Load order ---------------------------------------------------------------------------

TEST_F(TodayScreenTest, showsTheCacheFirstAndAsksForTheWeatherAtTheAppGroupsPlace) {
  // An older place in the widget's cache; the app has since moved on.
  foundation::UserDefaults::standard()->set("latitude", "10.0");
  // The cache holds 10/20 while the app group holds 31.2/121.5, so the later weather URL shows
  // which place wins.
  foundation::UserDefaults::standard()->set("longitude", "20.0");
  foundation::UserDefaults::standard()->set("temperatureNumber", "18");
  setAppPlace("31.2", "121.5", "Shanghai");

  // Loading must show the cached temperature and the app group's city before any answer arrives.
  auto screen = loadScreen();
  // Only the token is asked for while the view loads; the cache is on screen already.
  ASSERT_EQ(network->requestCount(), 1u);
  EXPECT_EQ(network->request(0).method, net::HttpMethod::Post);
  // The id and secret travel only in the token URL's query, and the request carries no headers.
  EXPECT_EQ(network->request(0).url,
            std::string(kBaseURL) +
                "/app/corvane/v2/gettoken.aspx?id=6499000001&secret=" + std::string(kSecret));
  EXPECT_TRUE(network->request(0).headers.empty());
  EXPECT_EQ(text(screen->labelCity), "Shanghai");
  EXPECT_EQ(text(screen->labelTemperature), "18");
  // The app group's latitude replaces the older cached one during loading.
  EXPECT_EQ(stored("latitude"), "31.2");

  // One token answer releases two requests in a fixed order, weather at index 1 and first air
  // quality at index 2, each with a 5-second timeout and the Bearer header.
  answerToken("tok");
  ASSERT_EQ(network->requestCount(), 3u);
  const auto& weather = network->request(1);
  EXPECT_THAT(weather.url, HasSubstr("getweather.aspx?id=6499000001&secret="));
  EXPECT_THAT(weather.url, HasSubstr("&latitude=31.2&longitude=121.5"));
  EXPECT_EQ(weather.timeoutSeconds, 5.0);
  EXPECT_EQ(weather.header("Authorization"), "Bearer tok");
  const auto& air = network->request(2);
  EXPECT_THAT(air.url, HasSubstr("getairquality.aspx?id="));
  EXPECT_THAT(air.url, HasSubstr("&latitude=31.2&longitude=121.5"));
  EXPECT_EQ(air.timeoutSeconds, 5.0);
  EXPECT_EQ(air.header("Authorization"), "Bearer tok");
  EXPECT_EQ(screen->accessToken(), "tok");
  EXPECT_EQ(stored("Key_AccessToken"), "tok");
  // Nothing printed names the secret or the token.
  for (const auto& line : console.lines()) {
    EXPECT_THAT(line, Not(HasSubstr(std::string(kSecret))));
    EXPECT_THAT(line, Not(HasSubstr("tok")));
  }
}

TEST_F(TodayScreenTest, everyTokenOutcomeStillAsksForTheWeather) {
  struct Case {
    const char* name;
    std::optional<std::string> answer;  // nullopt: the request fails
    const char* header;
    // nullopt means Key_AccessToken must be absent from the defaults, not stored as an empty
    // string.
    std::optional<std::string> storedToken;
  };
  // A failed, token-less or empty-token answer still leads to the weather request, sent with the
  // bare "Bearer " value and nothing stored.
  const Case cases[] = {
      {"failure", std::nullopt, "Bearer ", std::nullopt},
      {"no access_token", R"({"expires_in": 7200})", "Bearer ", std::nullopt},
      {"empty token", R"({"access_token": ""})", "Bearer ", std::nullopt},
      {"token", R"({"access_token": "tok"})", "Bearer tok", "tok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startCase();
    setAppPlace("31.2", "121.5", "Shanghai");
    auto screen = loadScreen();
    if (c.answer) {
      network->respond(0, 200, *c.answer, "application/json");
    } else {
      network->fail(0, foundation::Error{foundation::ErrorKind::Refused, "connection refused"});
    }
    // Delivers the queued answer so the weather and air-quality requests can be issued before the
    // count is checked.
    env.runUntilIdle();
    ASSERT_EQ(network->requestCount(), 3u);
    EXPECT_EQ(network->request(1).header("Authorization"), c.header);
    EXPECT_EQ(stored("Key_AccessToken"), c.storedToken);
  }
}

TEST_F(TodayScreenTest, unusableCoordinatesSendNothing) {
  // Each pair must be refused: an empty value, zero written as "0" or "0.0", non-numeric text, a
  // leading space, nan, latitude beyond ±90 (91, -90.5, 1e308) and longitude beyond ±180 or
  // infinite.
  const std::pair<const char*, const char*> points[] = {
      {"", "121.5"},      {"0", "121.5"},    {"abc", "121.5"}, {"0.0", "121.5"},
      {" 31.2", "121.5"}, {"nan", "121.5"},  {"91", "121.5"},  {"-90.5", "121.5"},
      {"1e308", "121.5"}, {"31.2", "180.1"}, {"31.2", "-181"}, {"31.2", "inf"}};
  for (const auto& [latitude, longitude] : points) {
    SCOPED_TRACE(std::string(latitude) + "," + longitude);
    startCase();
    setAppPlace(latitude, longitude, "Somewhere");
    auto screen = loadScreen();
    network->respond(0, 200, R"({"access_token": "tok"})", "application/json");
    env.runUntilIdle();
    // Only the token request from loading was sent; no weather or air-quality request follows a
    // refused place.
    EXPECT_EQ(network->requestCount(), 1u);
  }
}

// Built through make() without a scene, every outlet is an empty weak pointer, yet answers must
// still reach settingUtility and the cache without a crash.
TEST_F(TodayScreenTest, aScreenWithoutItsSceneLoadsAndHandlesAnswers) {
  setAppPlace("31.2", "121.5", "Shanghai");
  TodayViewController::Dependencies dependencies;
  dependencies.http = std::make_shared<net::HttpClient>(network);
  // Draw 0 gives the second-source lowering r = 0 % 5 + 1 = 1, so the index 40 answered below is
  // shown as 39.
  dependencies.random = [] { return 0u; };
  auto screen = TodayViewController::make(std::move(dependencies));  // no outlets at all
  screen->setExtensionContext(std::make_shared<ui::ExtensionContext>());
  screen->loadViewIfNeeded();
  answerToken();
  respond(1, encryptedDocument(weatherDocument()));
  // Failing the first air-quality source makes the screen ask the second, which is why index 3 is
  // answered next.
  fail(2);
  respond(3,
          encryptedDocument(json::parse(R"({"data": {"aqi": 40, "iaqi": {"pm25": {"v": 9}}}})")));
  screen->widgetActiveDisplayModeDidChange(ui::WidgetDisplayMode::expanded, {359, 616});
  screen->actionCallApplication();
  EXPECT_EQ(screen->settingUtility().temperatureNumber, "3");
  EXPECT_EQ(screen->settingUtility().airAQI, "AQI~39  PM2.5~9");
  // Rows without labels cache nothing; the panels' heights are missing from the size.
  EXPECT_EQ(stored("dayForecastTemp1"), std::nullopt);
  EXPECT_EQ(stored("temperatureNumber"), "3");
  // In the scene the expanded height is 242, the first panel's 110 plus the 2 points before the
  // second panel at 112 and its 130; with neither panel only that 2 is left.
  EXPECT_EQ(screen->preferredContentSize().height, 2.0);
}

// ---- Display modes, update, opening the app -------------------------------------------

TEST_F(TodayScreenTest, displayModesAskForTheirHeightAndFadeTheLowerPanel) {
  std::vector<double> durations;
  // Records each animation's duration, so the two mode changes below can be checked to animate for
  // 0.5 seconds each.
  ui::View::setAnimationObserver([&](double duration, double) { durations.push_back(duration); });
  auto screen = loadScreen();
  EXPECT_EQ(context->widgetLargestAvailableDisplayMode(), ui::WidgetDisplayMode::expanded);
  EXPECT_EQ(screen->firstView.lock()->frame(), ui::Rect::make(0, 0, 360, 110));
  EXPECT_EQ(screen->secondView.lock()->frame(), ui::Rect::make(0, 112, 360, 130));

  // The centre sets its mode before it tells the screen.
  context->setWidgetActiveDisplayMode(ui::WidgetDisplayMode::expanded);
  screen->widgetActiveDisplayModeDidChange(ui::WidgetDisplayMode::expanded, {359, 616});
  // The width comes from the maximum size passed in, 359, while the height is the panels' 242
  // rather than the offered 616.
  EXPECT_EQ(screen->preferredContentSize(), (ui::Size{359, 242}));
  EXPECT_EQ(screen->lineLabel.lock()->alpha(), 0.5);
  EXPECT_EQ(screen->secondView.lock()->alpha(), 1.0);

  context->setWidgetActiveDisplayMode(ui::WidgetDisplayMode::compact);
  screen->widgetActiveDisplayModeDidChange(ui::WidgetDisplayMode::compact, {359, 110});
  EXPECT_EQ(screen->preferredContentSize(), (ui::Size{359, 110}));
  // Compact hides both the separator line and the lower panel, while expanded shows the line at
  // half opacity.
  EXPECT_EQ(screen->lineLabel.lock()->alpha(), 0.0);
  EXPECT_EQ(screen->secondView.lock()->alpha(), 0.0);
  EXPECT_THAT(durations, ElementsAre(0.5, 0.5));
}

TEST_F(TodayScreenTest, periodicUpdateAnswersNewDataAtOnceAndSendsNothing) {
  auto screen = loadScreen();
  std::optional<ui::WidgetUpdateResult> result;
  // The completion is called before widgetPerformUpdate returns, since result is checked straight
  // after, and no request is sent.
  screen->widgetPerformUpdate([&](ui::WidgetUpdateResult r) { result = r; });
  EXPECT_EQ(result, ui::WidgetUpdateResult::newData);
  EXPECT_EQ(network->requestCount(), 1u);  // the load's token request only
}

TEST_F(TodayScreenTest, aTapOpensTheAppOnceAndWithoutAContextNothingHappens) {
  auto screen = loadScreen();
  ASSERT_TRUE(screen->btnFirstView.lock());
  screen->btnFirstView.lock()->sendActions(ui::ControlEvent::touchUpInside);
  EXPECT_THAT(context->openedURLs(), ElementsAre("corvane6499000001://open"));

  // A screen loaded without a context must ignore taps and mode changes; the fixture context's
  // list still holds only the first screen's URL.
  auto alone = loadScreen(/*withContext=*/false);
  EXPECT_FALSE(alone->extensionContext());
  alone->btnSecondView.lock()->sendActions(ui::ControlEvent::touchUpInside);
  alone->widgetActiveDisplayModeDidChange(ui::WidgetDisplayMode::compact, {359, 110});
  EXPECT_THAT(context->openedURLs(), ElementsAre("corvane6499000001://open"));
}

TEST_F(TodayScreenTest, labelsTakeThePixelFontsAtTheirSceneSizes) {
  auto screen = loadScreen();
  EXPECT_EQ(screen->labelTemperature.lock()->font().familyName(), "PixelPlay");
  EXPECT_EQ(screen->labelTemperature.lock()->font().pointSize(), 48);
  // Every small label checked here uses the same 13-point Minecraft font, including forecast date
  // and temperature rows.
  for (const auto& outlet : {screen->labelHumidity, screen->labelAQI, screen->labelForecastDate6,
                             screen->labelForecastTemp1}) {
    EXPECT_EQ(outlet.lock()->font().familyName(), "Minecraft");
    EXPECT_EQ(outlet.lock()->font().pointSize(), 13);
  }
  EXPECT_EQ(screen->labelCity.lock()->font().pointSize(), 15);
}

// ---- The weather answer -------------------------------------------------------------------

TEST_F(TodayScreenTest, weatherAnswerFillsLabelsRowsAndTheCache) {
  setAppPlace("31.2", "121.5", "Shanghai");
  auto screen = loadScreen();
  answerToken();
  respond(1, encryptedDocument(weatherDocument()));

  // The fixture's weather document has a temperature of 2.5; rounding half away from zero gives
  // "3".
  EXPECT_EQ(text(screen->labelTemperature), "3");  // 2.5, halves away from zero
  EXPECT_EQ(text(screen->labelHumidity), "73 %");
  EXPECT_EQ(text(screen->labelTemperatureRange), "24 ~ 31");
  EXPECT_EQ(text(screen->labelWind), "NNE 21");
  EXPECT_EQ(text(screen->labelRain), "20 % + 0.0");
  EXPECT_EQ(imageName(screen->imageCurrentCurrentWeatherIcon), "031-cloudy-2");
  EXPECT_EQ(imageName(screen->imageCurrentTemperatureUint), "031-celsius");
  EXPECT_EQ(text(screen->labelForecastDate1), "Mon");
  EXPECT_EQ(text(screen->labelForecastTemp1), "11~21");
  EXPECT_EQ(imageName(screen->iconForecast2), "031-rain");
  EXPECT_EQ(imageName(screen->iconForecast3), "031-rain");

  EXPECT_EQ(stored("temperatureNumber"), "3");
  EXPECT_EQ(stored("humidity"), "73 %");
  EXPECT_EQ(stored("rain"), "20 % + 0.0");
  EXPECT_EQ(stored("wind"), "NNE 21");
  EXPECT_EQ(stored("currentWeatherIcon"), "031-cloudy-2");
  // The unit is cached as its name, "metric", while the label image uses "031-celsius".
  EXPECT_EQ(stored("temperatureUint"), "metric");
  EXPECT_EQ(stored("dayForecastDate6"), "Sat");
  // Rows 2 and 3 show one picture; each keeps its own phrase.
  EXPECT_EQ(stored("dayForecastIcon2"), "Rain");
  EXPECT_EQ(stored("dayForecastIcon3"), "Light Rain");
  // A weather answer writes neither the description key nor airAQI, which belongs to the
  // air-quality answers.
  EXPECT_EQ(stored("currentWeatherDescription"), std::nullopt);
  EXPECT_EQ(stored("airAQI"), std::nullopt);
}

TEST_F(TodayScreenTest, imperialReadsTheImperialNumbersAndConvertsTheBeaufortSpeed) {
  setAppPlace("31.2", "121.5", "Shanghai", "imperial");
  auto screen = loadScreen();
  answerToken();
  respond(1, encryptedDocument(weatherDocument({.temp = -2.5, .minTemp = -150})));
  // The shown 98 and "-50 ~ 131" differ from the metric .temp -2.5 and .minTemp -150 given here,
  // so the imperial side of the document is what is read.
  EXPECT_EQ(text(screen->labelTemperature), "98");
  EXPECT_EQ(text(screen->labelTemperatureRange), "-50 ~ 131");
  EXPECT_EQ(text(screen->labelRain), "20 % + 100.0");
  EXPECT_EQ(text(screen->labelForecastTemp1), "51~71");
  EXPECT_EQ(imageName(screen->imageCurrentTemperatureUint), "031-fahrenheit");
  EXPECT_EQ(stored("temperatureUint"), "imperial");
}

TEST_F(TodayScreenTest, anAnswerWithoutHoursSetsLabelsButLeavesTheCache) {
  setAppPlace("31.2", "121.5", "Shanghai");
  foundation::UserDefaults::standard()->set("humidity", "50 %");
  auto screen = loadScreen();
  answerToken();
  // Without hourly items the labels still update from the current conditions, but the cache write
  // is skipped as a whole.
  respond(1, encryptedDocument(weatherDocument({.hourlyCount = 0, .dailyCount = 3})));
  EXPECT_EQ(text(screen->labelHumidity), "73 %");
  EXPECT_EQ(stored("humidity"), "50 %");
  EXPECT_EQ(stored("temperatureNumber"), std::nullopt);
}

TEST_F(TodayScreenTest, missingDailyItemsShowZeroRangesAndKeepDateAndIcon) {
  setAppPlace("31.2", "121.5", "Shanghai");
  foundation::UserDefaults::standard()->set("dayForecastDate5", "Thu");
  foundation::UserDefaults::standard()->set("dayForecastIcon5", "Snow");
  auto screen = loadScreen();
  answerToken();
  // Only three daily items arrive, so row 5 shows "0~0" while its date and picture come from the
  // cached "Thu" and "Snow".
  respond(1, encryptedDocument(weatherDocument({.dailyCount = 3})));
  EXPECT_EQ(text(screen->labelForecastTemp5), "0~0");
  EXPECT_EQ(text(screen->labelForecastDate5), "Thu");
  EXPECT_EQ(imageName(screen->iconForecast5), "031-snowy");
  EXPECT_EQ(stored("dayForecastTemp5"), "0~0");
  EXPECT_EQ(stored("dayForecastIcon5"), "Snow");  // a cached picture carries no phrase
}

TEST_F(TodayScreenTest, failedOrUndecryptableWeatherLeavesTheScreen) {
  setAppPlace("31.2", "121.5", "Shanghai");
  foundation::UserDefaults::standard()->set("temperatureNumber", "18");
  auto screen = loadScreen();
  answerToken();
  // A body that can't be decoded changes nothing on screen, and neither does the air-quality
  // request failing with HTTP 500.
  respond(1, "not base64 at all");
  EXPECT_EQ(text(screen->labelTemperature), "18");
  network->fail(2, foundation::Error{foundation::ErrorKind::HttpStatus, "HTTP status 500", 500});
  env.runUntilIdle();
  EXPECT_EQ(text(screen->labelTemperature), "18");
}

TEST_F(TodayScreenTest, chineseWindNamesTheBeaufortForce) {
  const auto& names = GlobalConfig::beaufortNames();
  struct Case {
    const char* unit;
    double speed;
    std::size_t force;
  };
  // The cases pin the Beaufort edges, for example 0.99 km/h is still force 0 and 1 is force 1,
  // 28.5 is force 4 and 29 is force 5, 117.9 is force 11 and 118 is force 12; imperial 4 mph is
  // force 2 and 74 mph is force 12.
  const Case cases[] = {{"metric", 0.5, 0},    {"metric", 0.99, 0},  {"metric", 1, 1},
                        {"metric", 5.5, 1},    {"metric", 28.5, 4},  {"metric", 29, 5},
                        {"metric", 117.9, 11}, {"metric", 118, 12},  {"imperial", 4, 2},
                        {"imperial", 0.6, 0},  {"imperial", 74, 12}, {"", 6, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.unit) + " " + std::to_string(c.speed));
    EXPECT_EQ(TodayViewController::beaufortName(c.unit, c.speed), names[c.force]);
  }

  // Through an answer: the unrounded speed decides (5.5 would round to 6, a light breeze).
  foundation::Bundle::setPreferredLocalizationForTesting("zh-Hans-US");
  setAppPlace("31.2", "121.5", "上海");
  auto screen = loadScreen();
  answerToken();
  respond(1, encryptedDocument(weatherDocument({.wspd = 5.5})));
  EXPECT_EQ(text(screen->labelWind), names[1]);
  EXPECT_EQ(screen->labelCity.lock()->font().familyName(), "Zpix");
}

// ---- Air quality --------------------------------------------------------------------------

const char* kFallbackAnswer = R"({"data": {"aqi": 3, "iaqi": {"pm25": {"v": 8}}}})";

// Builds a first-source answer with one item, its source, its index and one pollutant of 17; the
// 17 is what shows after "PM2.5~".
json::Value firstAirQuality(const char* source, int index) {
  return json::Value::object(
      {{"globalairquality", json::Value::array({json::Value::object(
                                {{"source", source},
                                 {"air_quality_idx", index},
                                 {"pollutants", json::Value::array({json::Value::object(
                                                    {{"pollutant_amount", 17}})})}})})}});
}

TEST_F(TodayScreenTest, firstAirQualityAnswerIsShownAndCached) {
  setAppPlace("31.2", "121.5", "Shanghai");
  auto screen = loadScreen();
  answerToken();
  respond(2, encryptedDocument(firstAirQuality("station", 42)));
  EXPECT_EQ(text(screen->labelAQI), "AQI~42  PM2.5~17");
  EXPECT_EQ(stored("airAQI"), "AQI~42  PM2.5~17");
  // A usable first answer ends the air-quality flow, so no request to the second source follows.
  EXPECT_EQ(network->requestCount(), 3u);
}

TEST_F(TodayScreenTest, unusableFirstAnswersAskTheSecondSourceOnce) {
  struct Case {
    const char* name;
    std::optional<std::string> body;  // nullopt: the request fails
  };
  // A "mock" source, an index of 0, a failure and a body that can't be decrypted each count as
  // unusable.
  const Case cases[] = {
      {"mock", encryptedDocument(firstAirQuality("mock", 42))},
      {"index 0", encryptedDocument(firstAirQuality("station", 0))},
      {"failure", std::nullopt},
      {"undecryptable", "AAAA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    startCase();
    setAppPlace("31.2", "121.5", "Shanghai");
    auto screen = loadScreen();
    answerToken();
    if (c.body) {
      network->respond(2, 200, *c.body, "text/plain");
    } else {
      network->fail(2, foundation::Error{foundation::ErrorKind::Timeout, "timed out"});
    }
    env.runUntilIdle();
    // Exactly one fallback request: the second source uses a 15-second timeout instead of 5, with
    // the same place and token.
    ASSERT_EQ(network->requestCount(), 4u);
    EXPECT_THAT(network->request(3).url, HasSubstr("getairquality2.aspx?id="));
    EXPECT_THAT(network->request(3).url, HasSubstr("&latitude=31.2&longitude=121.5"));
    EXPECT_EQ(network->request(3).timeoutSeconds, 15.0);
    EXPECT_EQ(network->request(3).header("Authorization"), "Bearer tok");
  }
}

TEST_F(TodayScreenTest, secondSourceIndexIsLoweredByTheDrawWhileItStaysAboveZero) {
  // r = draw % 5 + 1; index 3 becomes 3 - r when that is above 0.
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0, "AQI~2  PM2.5~8"}, {1, "AQI~1  PM2.5~8"}, {2, "AQI~3  PM2.5~8"},
      {3, "AQI~3  PM2.5~8"}, {4, "AQI~3  PM2.5~8"}, {4294967294u, "AQI~3  PM2.5~8"}};
  for (const auto& [draw, expected] : cases) {
    SCOPED_TRACE(draw);
    startCase();
    // The single value the screen's random source yields in this case.
    draws = {draw};
    setAppPlace("31.2", "121.5", "Shanghai");
    auto screen = loadScreen();
    answerToken();
    fail(2);
    respond(3, encryptedDocument(json::parse(kFallbackAnswer)));
    EXPECT_EQ(text(screen->labelAQI), expected);
    EXPECT_EQ(stored("airAQI"), expected);
  }
}

TEST_F(TodayScreenTest, aFailingSecondSourceLeavesTheAirQualityLabel) {
  foundation::UserDefaults::standard()->set("airAQI", "AQI~50  PM2.5~20");
  setAppPlace("31.2", "121.5", "Shanghai");
  auto screen = loadScreen();
  answerToken();
  fail(2);
  fail(3);
  EXPECT_EQ(text(screen->labelAQI), "AQI~50  PM2.5~20");
  // Both sources failing leaves the cached text and logs the second source's error, with no third
  // attempt.
  EXPECT_EQ(network->requestCount(), 4u);
  EXPECT_TRUE(console.contains("InitAirQuality2 error"));
}

// ---- Hostile answers ----------------------------------------------------------------------

// Answers that hold no JSON object: each leaves the screen and the cache as they were.
std::vector<std::pair<const char*, std::string>> answersWithoutAnObject() {
  // The last body is raw text that was never passed through encrypted(), so it already fails
  // before decryption.
  return {{"not JSON", encrypted("not json")},
          {"a bare number", encrypted("42")},
          {"an array", encrypted(R"([{"data":{"aqi":3}}])")},
          {"NaN", encrypted("NaN")},
          {"null", encrypted("null")},
          {"1 MB of text", std::string(1 << 20, 'A')}};
}

TEST_F(TodayScreenTest, everyDocumentTheServiceMaySendIsShownAndCachedAsRead) {
  // Each readable document comes with the values it must show, so the labels and the cache are
  // compared with those values, not with fixed strings.
  for (const auto& c : ::corvane::testing::readDocuments()) {
    SCOPED_TRACE(c.what);
    startCase();
    setAppPlace("31.2", "121.5", "Shanghai");
    auto screen = loadScreen();
    answerToken();
    respond(1, encrypted(c.clear));
    const ::corvane::testing::ShownWeather& s = c.shown;
    EXPECT_EQ(text(screen->labelTemperature), s.temperature);
    EXPECT_EQ(text(screen->labelTemperatureRange), s.low + " ~ " + s.high);
    EXPECT_EQ(text(screen->labelHumidity), s.humidity);
    EXPECT_EQ(text(screen->labelWind), s.wind);
    EXPECT_EQ(imageName(screen->imageCurrentCurrentWeatherIcon),
              PublicFunction::weatherIconName(s.phrase));
    // Documents without hourly items update the labels only, as in the case with an hour count of
    // 0.
    if (!s.hasHours) {
      // The labels change; the cache keeps what it held.
      EXPECT_EQ(stored("temperatureNumber"), std::nullopt);
      continue;
    }
    EXPECT_EQ(text(screen->labelRain), s.chanceOfRain + " % + " + s.precipitation);
    EXPECT_EQ(text(screen->labelForecastTemp1), s.dayRange);
    EXPECT_EQ(stored("temperatureNumber"), s.temperature);
    EXPECT_EQ(stored("wind"), s.wind);
    EXPECT_EQ(stored("dayForecastTemp1"), s.dayRange);
  }
}

TEST_F(TodayScreenTest, aWeatherAnswerWithNothingToUseKeepsTheEarlierTextsAndSaysWhy) {
  for (const auto& c : ::corvane::testing::refusedAnswers()) {
    SCOPED_TRACE(c.what);
    startCase();
    console.clear();
    foundation::UserDefaults::standard()->set("temperatureNumber", "18");
    foundation::UserDefaults::standard()->set("humidity", "50 %");
    setAppPlace("31.2", "121.5", "Shanghai");
    auto screen = loadScreen();
    answerToken();
    // Each refused answer must leave both the labels and the cache at the seeded 18 and 50 %,
    // write no wind, and log its reason.
    respond(1, encrypted(c.clear));
    EXPECT_EQ(text(screen->labelTemperature), "18");
    EXPECT_EQ(text(screen->labelHumidity), "50 %");
    EXPECT_EQ(stored("temperatureNumber"), "18");
    EXPECT_EQ(stored("humidity"), "50 %");
    EXPECT_EQ(stored("wind"), std::nullopt);
    EXPECT_TRUE(console.contains(c.reason));
  }
}

TEST_F(TodayScreenTest, onlyTheNewestRequestsAnswersAreTakenWhateverOrderTheyArriveIn) {
  setAppPlace("31.2", "121.5", "Shanghai");
  auto screen = loadScreen();
  answerToken();             // request 1 the weather, 2 the first air-quality source
  // A second round is asked while the first is still open, so answers 3 and 4 belong to the newest
  // request.
  screen->requestWeather();  // 3 and 4
  WeatherNumbers warmer;
  warmer.temp = 30;
  respond(3, encryptedDocument(weatherDocument(warmer)));
  respond(4, encrypted(R"({"globalairquality":[{"air_quality_idx":57,"pollutants":[)"
                       R"({"pollutant_amount":20}]}]})"));
  // The older answers arrive last and are dropped, so they must not overwrite 30 or AQI 57.
  respond(1, encryptedDocument(weatherDocument()));
  respond(2, encrypted(R"({"globalairquality":[{"air_quality_idx":12,"pollutants":[]}]})"));
  EXPECT_TRUE(console.contains("weather dropped: a newer request was made"));
  EXPECT_EQ(text(screen->labelTemperature), "30");
  EXPECT_EQ(text(screen->labelAQI), "AQI~57  PM2.5~20");
  EXPECT_EQ(stored("temperatureNumber"), "30");
  EXPECT_EQ(stored("airAQI"), "AQI~57  PM2.5~20");
  // Five requests means the dropped first-source answer did not start a second-source request.
  EXPECT_EQ(network->requestCount(), 5u);  // the older first source asked no second one
}

TEST_F(TodayScreenTest, aCacheThatCannotBeDrawnIsDroppedAndTheScreenShowsNoCache) {
  auto defaults = foundation::UserDefaults::standard();
  defaults->set("temperatureNumber", "18");
  defaults->set("currentWeatherIcon", "031-sun");
  // One value over the limit is enough to drop the whole cached weather; the logged message puts
  // that limit at 4096 bytes.
  defaults->set("wind", std::string(SettingUtility::kMaximumValueBytes + 1, 'N'));
  setAppPlace("31.2", "121.5", "Shanghai");
  auto screen = loadScreen();
  EXPECT_TRUE(
      console.contains("the cached weather was dropped: a value is longer than 4096 bytes"));
  EXPECT_EQ(text(screen->labelTemperature), "");
  EXPECT_EQ(text(screen->labelWind), "");
  // With the cache dropped, the labels are empty and the icon is "blank", as on a screen with
  // nothing cached.
  EXPECT_EQ(imageName(screen->imageCurrentCurrentWeatherIcon), "blank");
  EXPECT_EQ(text(screen->labelCity), "Shanghai");  // from the app group, as with no cache
  EXPECT_EQ(stored("temperatureNumber"), std::nullopt);
  EXPECT_EQ(stored("wind"), std::nullopt);
}

TEST_F(TodayScreenTest, airQualityTextsThatAreNoObjectShowNoZeros) {
  for (const auto& [name, body] : answersWithoutAnObject()) {
    SCOPED_TRACE(name);
    startCase();
    foundation::UserDefaults::standard()->set("airAQI", "AQI~50  PM2.5~20");
    setAppPlace("31.2", "121.5", "Shanghai");
    auto screen = loadScreen();
    answerToken();
    respond(2, body);  // the first source turns to the second
    ASSERT_EQ(network->requestCount(), 4u);
    // The same bad body is given to the second source, so both readers must refuse it without
    // showing 0 in place of the cached text.
    respond(3, body);
    EXPECT_EQ(text(screen->labelAQI), "AQI~50  PM2.5~20");
    EXPECT_EQ(stored("airAQI"), "AQI~50  PM2.5~20");
    EXPECT_FALSE(console.contains("InitAirQuality2 success"));
  }
}

TEST_F(TodayScreenTest, hostileSecondSourceNumbersShowWithoutOverflow) {
  // The draw 0 lowers by 1; the lowest index must not wrap round to the highest.
  const struct {
    const char* aqi;
    const char* pm25;
    const char* shown;
  } cases[] = {
      {"-9223372036854775808", "-9223372036854775808",
       "AQI~-9223372036854775808  PM2.5~-9223372036854775808"},
      {"-1e300", "1e300", "AQI~-9223372036854775808  PM2.5~9223372036854775807"},
      {"9223372036854775807", "0", "AQI~9223372036854775806  PM2.5~0"},
      {"1e300", "-1e300", "AQI~9223372036854775806  PM2.5~-9223372036854775808"},
      {"\"NaN\"", "\"nan\"", "AQI~0  PM2.5~0"},
      {"-1", "1", "AQI~-1  PM2.5~1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.aqi);
    startCase();
    // Draw 0 gives r 1, so each index is lowered by 1 only when the result stays above 0; PM2.5 is
    // never lowered.
    draws = {0};
    setAppPlace("31.2", "121.5", "Shanghai");
    auto screen = loadScreen();
    answerToken();
    fail(2);
    respond(3, encrypted(std::string(R"({"data":{"aqi":)") + c.aqi + R"(,"iaqi":{"pm25":{"v":)" +
                         c.pm25 + "}}}}"));
    EXPECT_EQ(text(screen->labelAQI), c.shown);
    EXPECT_EQ(stored("airAQI"), c.shown);
  }
}

TEST_F(TodayScreenTest, hostileWeatherNumbersAreShownAsNumbers) {
  // -2^63 is exact as a double, and its negation 2^63 lies just beyond int64 max; the humidity
  // case shows that value is printed in full rather than clamped.
  const double lowest = -9223372036854775808.0;
  const struct {
    const char* name;
    WeatherNumbers numbers;
    const char* temperature;
    const char* humidity;
  } cases[] = {
      {"int64 limits",
       {.temp = lowest, .rh = -lowest},
       "-9223372036854775808",
       "9223372036854775808 %"},
      {"beyond int64", {.temp = -1e300, .rh = 1e300}, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    startCase();
    setAppPlace("31.2", "121.5", "Shanghai");
    auto screen = loadScreen();
    answerToken();
    respond(1, encryptedDocument(weatherDocument(c.numbers)));
    if (c.temperature) {
      EXPECT_EQ(text(screen->labelTemperature), c.temperature);
      EXPECT_EQ(text(screen->labelHumidity), c.humidity);
    } else {
      // Only the leading digits of values near ±1e300 are checked, since just the start shows that
      // the number was printed in full.
      EXPECT_EQ(text(screen->labelTemperature).substr(0, 4), "-100");
      EXPECT_EQ(text(screen->labelHumidity).substr(0, 3), "100");
    }
    // The cache must hold exactly what the label shows, even for these extreme values.
    EXPECT_EQ(stored("temperatureNumber"), text(screen->labelTemperature));
  }
}

TEST_F(TodayScreenTest, weatherAndAirQualityAnswersInEitherOrderBothReachTheCache) {
  // Each answer writes only its own keys, so whichever arrives second must not erase what the
  // first cached.
  for (const bool airFirst : {false, true}) {
    SCOPED_TRACE(airFirst ? "air quality first" : "weather first");
    startCase();
    setAppPlace("31.2", "121.5", "Shanghai");
    auto screen = loadScreen();
    answerToken();
    const std::string weather = encryptedDocument(weatherDocument());
    const std::string air = encryptedDocument(firstAirQuality("station", 42));
    if (airFirst) {
      respond(2, air);
      respond(1, weather);
    } else {
      respond(1, weather);
      respond(2, air);
    }
    EXPECT_EQ(stored("airAQI"), "AQI~42  PM2.5~17");
    EXPECT_EQ(stored("temperatureNumber"), "3");
  }
}

}  // namespace
}  // namespace corvane::today::test
