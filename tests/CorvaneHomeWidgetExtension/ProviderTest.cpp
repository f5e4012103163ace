// The timeline provider's refresh over a scripted transport: the order of its requests, one
// completion on every path, the entry and policy dates, the air-quality rules, the place
// lookup, and what never reaches the console or the disk.

#include "CorvaneHomeWidgetExtension/timeline/Provider.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CorvaneHomeWidgetExtension/timeline/GlobalConfig.h"
#include "CorvaneHomeWidgetExtension/timeline/PublicFunction.h"
#include "CorvaneHomeWidgetExtension/timeline/SampleWidgetData.h"
#include "CorvaneHomeWidgetExtension/timeline/WeatherSampleData.h"
#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/MainLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/FakeHttpTransport.h"
#include "tests/CorvaneHomeWidgetExtension/ExtensionFixture.h"
#include "tests/support/SavedCities.h"
#include "tests/support/WeatherAnswers.h"

namespace corvane::widget {
namespace {

using foundation::Error;
using foundation::ErrorKind;
using json::Value;
using test::encryptedDocument;
using widgets::Timeline;

// The token every scripted token answer hands out. Later cases expect it back in the Authorization
// header as "Bearer tok-5f1e2d", and require that it never appears in a console line or in any
// file under the device directory.
constexpr const char* kToken = "tok-5f1e2d";

// Builds the document shape of the second, fallback air-quality source, with the index under
// data.aqi. The first source's document comes from test::firstAirQualityDocument instead.
// answerDocument encrypts both the same way.
Value secondAirQuality(long long aqi) {
  return Value::object({{"data", Value::object({{"aqi", aqi}})}});
}

// The city text is passed as both Place arguments. refreshPlace then looks that text up among the
// saved cities, so "Kyoto" finds a saved entry while "Nara" and "" fall back to the app's place.
DynamicConfigurationIntent placed(const char* city) {
  DynamicConfigurationIntent intent;
  intent.setPlace(std::make_shared<Place>(city, city));
  return intent;
}

class ProviderTest : public test::ExtensionTest {
 public:  // the cases' scripts drive the fixture
  // Every case starts with the app's own place at 31.2, 121.5 named Shanghai in metric. This is
  // why cases without a chosen place expect those coordinates in URLs and "Shanghai" as the
  // location.
  ProviderTest() { setAppPlace("31.2", "121.5", "Shanghai", "metric"); }
  // Ends the refreshes still open while this fixture's transport and env exist, so a case that
  // stops early does not leave a refresh holding its client.
  ~ProviderTest() override { endOpenRequests(); }

  // A request left open holds its refresh, and the refresh holds the client that holds the
  // request: each is failed until none is open, so every refresh a case began ends.
  void endOpenRequests() {
    // The loop checks again after each failure, because failing one request can make the refresh
    // send the next. For example, a failed first air-quality request leads to the fallback
    // request.
    while (!transport->openRequests().empty()) {
      transport->fail(transport->openRequests().front(), Error{ErrorKind::Timeout, "ended", 0});
      // Lets the failure's handler run, so a follow-on request is already open when the loop
      // condition is checked again.
      env.runUntilIdle();
    }
  }

  // Asks for a timeline; its answers are collected in `timelines`.
  void ask(const DynamicConfigurationIntent& configuration = {}) {
    // The start time against which expectDatesOfTheStart compares the entry date and the reload
    // policy. Any env.advance between ask and the answers must leave those expected dates
    // unchanged.
    startedAt = foundation::MainLoop::main().now();
    // Each ask replaces the watch, so theTimeline checks only the latest request's record. The
    // completion appends instead of overwriting, which lets a case notice a second delivery.
    watch.emplace(widgets::requestTimeline<SimpleEntry, DynamicConfigurationIntent>(
        provider, configuration, {},
        [this](Timeline<SimpleEntry> timeline) { timelines.push_back(std::move(timeline)); }));
  }
  // Answers the request now open (there is one at a time) and lets its handler run.
  void answer(int status, std::string body) {
    // Fails the case at once if the provider has more or fewer than one request open. Scripts rely
    // on this to enforce the order token, weather, air quality.
    ASSERT_EQ(transport->openRequests().size(), 1u);
    transport->respondNext(status, std::move(body));
    // The response handler runs on the main loop. Without this, the next request would not exist
    // yet when the script's following step looks for it.
    env.runUntilIdle();
  }
  // The provider decrypts weather and air-quality bodies, so documents are sent in encrypted form.
  // Bodies that must not decode are sent through answer directly.
  void answerDocument(const Value& document) { answer(200, encryptedDocument(document)); }
  // The kind and message default to a timeout. Cases pass Refused, Network, HttpStatus or Tls to
  // show that each kind ends the refresh the same way.
  void fail(ErrorKind kind = ErrorKind::Timeout, std::string message = "timed out") {
    ASSERT_EQ(transport->openRequests().size(), 1u);
    transport->fail(transport->openRequests().front(), Error{kind, std::move(message), 0});
    env.runUntilIdle();
  }
  // Unlike the weather and air-quality answers, the token answer is plain JSON and is not
  // encrypted.
  void answerToken() { answer(200, std::string(R"({"access_token": ")") + kToken + "\"}"); }
  const net::HttpRequest& lastRequest() const {
    // Requests are indexed from zero in the order they were sent, so requestCount() - 1 is the
    // newest one.
    return transport->request(transport->requestCount() - 1);
  }
  // The one timeline, after checking there is exactly one, kept to the contract.
  const Timeline<SimpleEntry>& theTimeline() {
    // All three checks together mean the refresh finished: nothing is left open, exactly one
    // timeline arrived, and the watch's record reports the contract kept.
    EXPECT_TRUE(transport->openRequests().empty());
    EXPECT_EQ(timelines.size(), 1u);
    EXPECT_TRUE(watch && watch->record().keptContract());
    return timelines.front();
  }
  void expectDatesOfTheStart() {
    // Every path is expected to end in one entry dated at the ask, plus a reload two hours on. For
    // example, with startedAt 1000 the entry date is 1000 and the policy is after(8200), however
    // far env advanced during the answers.
    const auto& timeline = theTimeline();
    ASSERT_EQ(timeline.entries.size(), 1u);
    EXPECT_EQ(timeline.entries[0].date, startedAt);
    EXPECT_EQ(timeline.policy, widgets::TimelineReloadPolicy::after(startedAt + 7200));
  }

  // One case of a table: a provider over a new transport, no timelines or lines yet.
  void startCase() {
    // A fresh transport restarts requestCount and openRequests at zero for each table row. The
    // provider is rebuilt over it because the provider keeps its own client.
    transport = std::make_shared<net::FakeHttpTransport>();
    provider = Provider(std::make_shared<net::HttpClient>(transport));
    timelines.clear();
    // Cleared so that console.contains sees only the current row's lines.
    console.clear();
  }

  // Declared before provider so that it is already built when provider's initializer passes it to
  // the client.
  std::shared_ptr<net::FakeHttpTransport> transport = std::make_shared<net::FakeHttpTransport>();
  Provider provider{std::make_shared<net::HttpClient>(transport)};
  // Stays empty until the first ask, which is when a CompletionWatch first exists.
  std::optional<widgets::CompletionWatch<Timeline<SimpleEntry>>> watch;
  std::vector<Timeline<SimpleEntry>> timelines;
  double startedAt = 0;
};

TEST_F(ProviderTest, asksForTokenWeatherAndAirQualityInTurnAndGivesOneEntry) {
  // The token request carries no headers and uses the client's default timeout. The weather and
  // air-quality requests then carry the bearer token and their own 5-second timeout.
  ask(placed("Nowhere"));
  ASSERT_EQ(transport->requestCount(), 1u);
  EXPECT_EQ(lastRequest().method, net::HttpMethod::Post);
  EXPECT_EQ(lastRequest().url, GlobalConfig::tokenURL());
  EXPECT_TRUE(lastRequest().headers.empty());
  EXPECT_EQ(lastRequest().timeoutSeconds, net::HttpClient::kDefaultTimeoutSeconds);  // the client's
  // Advancing between answers shows that the entry date stays at the ask time rather than moving
  // to an answer's time.
  env.advance(1);
  answerToken();

  ASSERT_EQ(transport->requestCount(), 2u);
  EXPECT_EQ(lastRequest().method, net::HttpMethod::Get);
  EXPECT_EQ(lastRequest().url, GlobalConfig::weatherURL(31.2, 121.5));
  EXPECT_EQ(lastRequest().header("Authorization"), std::string("Bearer ") + kToken);
  EXPECT_EQ(lastRequest().timeoutSeconds, 5.0);
  env.advance(2);
  answerDocument(test::weatherDocument());

  ASSERT_EQ(transport->requestCount(), 3u);
  EXPECT_EQ(lastRequest().url, GlobalConfig::airQualityURL(31.2, 121.5));
  EXPECT_EQ(lastRequest().header("Authorization"), std::string("Bearer ") + kToken);
  EXPECT_EQ(lastRequest().timeoutSeconds, 5.0);
  // Read weather alone delivers nothing: the timeline waits for the air-quality answer.
  EXPECT_TRUE(timelines.empty());
  answerDocument(test::firstAirQualityDocument(42));

  expectDatesOfTheStart();
  const SimpleEntry& entry = timelines[0].entries[0];
  // "24" is the metric temperature of test::weatherDocument(); the imperial case reads "75" from
  // the same document.
  EXPECT_EQ(entry.data.temperature, "24");
  EXPECT_EQ(entry.data.location, "Shanghai");
  EXPECT_EQ(entry.data.latitude, "31.2");
  EXPECT_EQ(entry.data.aqi, "42");
  ASSERT_TRUE(entry.weather);
  EXPECT_EQ(*entry.weather, shared::readWeatherRecord(test::weatherDocument()));
  EXPECT_EQ(entry.configuration.place(), nullptr) << "the entry carries a fresh intent";
  EXPECT_TRUE(console.contains("InitAirQuality1 success"));
}

TEST_F(ProviderTest, everyFailureEndsInExactlyOneTimelineForTwoHoursLater) {
  struct Case {
    const char* what;
    std::function<void(ProviderTest&)> script;
    std::size_t requests;  // token, weather, air quality...
    const char* temperature;
    bool document;
  };
  // Each script runs after a 3-second advance and leaves nothing open. requests counts what was
  // sent. A weather failure stops at 2 (token and weather), while a double air-quality failure
  // reaches 4 because the fallback source is asked too.
  const Case cases[] = {
      {"weather fails",
       [](ProviderTest& t) {
         t.answerToken();
         t.fail();
       },
       2, "", false},
      {"weather is not for our key",
       [](ProviderTest& t) {
         t.answerToken();
         // A 200 body that the provider's decryption cannot read as a weather document. It ends
         // like a failed request: the temperature is empty and no document is kept.
         t.answer(200, "bm90IGZvciB1cw==");
       },
       2, "", false},
      {"weather answers an HTTP error",
       [](ProviderTest& t) {
         t.answerToken();
         t.answer(500, "");
       },
       2, "", false},
      {"token and weather fail",
       [](ProviderTest& t) {
         // A refused token request does not stop the refresh. The weather is still asked for, here
         // failing too, so the count is 2.
         t.fail(ErrorKind::Refused);
         t.fail();
       },
       2, "", false},
      {"both air-quality sources fail",
       [](ProviderTest& t) {
         t.answerToken();
         t.answerDocument(test::weatherDocument());
         // The weather was already read, so it survives both air-quality failures: the temperature
         // is "24" and the document is kept.
         t.fail();
         t.fail(ErrorKind::Network);
       },
       4, "24", true},
      {"the weather is no JSON",
       [](ProviderTest& t) {
         t.answerToken();
         t.answer(200, test::encrypted("not json"));
       },
       2, "", false},
      {"the weather is no document",
       [](ProviderTest& t) {
         t.answerToken();
         t.answer(200, test::encrypted("[24]"));
       },
       2, "", false},
  };
  // Each row sets up its own transport and provider like startCase does, but leaves the console as
  // it is, since no row checks the console.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    transport = std::make_shared<net::FakeHttpTransport>();
    provider = Provider(std::make_shared<net::HttpClient>(transport));
    timelines.clear();
    ask();
    env.advance(3);
    c.script(*this);
    // A long advance after the script still does not shift the dates expected from startedAt.
    env.advance(10);
    env.runUntilIdle();
    EXPECT_EQ(transport->requestCount(), c.requests);
    expectDatesOfTheStart();
    const SimpleEntry& entry = timelines.at(0).entries.at(0);
    EXPECT_EQ(entry.data.temperature, c.temperature);
    // Where the weather is, the place is known; nothing is made up.
    EXPECT_EQ(entry.data.location, "Shanghai");
    EXPECT_EQ(entry.data.longitude, "121.5");
    // The entry holds a weather document exactly when the weather answer was read, which is only
    // the row where the weather answered.
    EXPECT_EQ(entry.weather == nullptr, !c.document);
  }
}

TEST_F(ProviderTest, withoutATokenTheWeatherIsAskedForWithABareBearer) {
  // Three ways of ending up without a token: the token request is refused, the answer holds an
  // empty access_token, or the answer has no access_token key.
  for (const char* tokenAnswer : {"", R"({"access_token": ""})", R"({"other": 1})"}) {
    SCOPED_TRACE(tokenAnswer);
    transport = std::make_shared<net::FakeHttpTransport>();
    provider = Provider(std::make_shared<net::HttpClient>(transport));
    timelines.clear();
    ask();
    if (*tokenAnswer) {
      answer(200, tokenAnswer);
    } else {
      fail(ErrorKind::Refused);
    }
    ASSERT_EQ(transport->requestCount(), 2u);
    // The Authorization header is still sent in each case, with nothing after "Bearer ".
    EXPECT_EQ(lastRequest().header("Authorization"), "Bearer ");
    // Fails the weather so that this row's refresh ends before the next row replaces the
    // transport.
    fail();
  }
}

TEST_F(ProviderTest, airQualityTakesTheFirstSourceAndTheSecondOnlyWhenTheFirstFails) {
  // emptyDecryption answers 200 with an empty body, which the rows treat as a source that does not
  // decrypt.
  enum class Answer { document, fails, emptyDecryption, notAsked };
  struct Case {
    const char* what;
    Answer first;
    Value firstDocument;
    Answer second;
    Value secondDocument;
    const char* aqi;
  };
  // Expected aqi: the index that was read (42 or 57); "0" when neither source yields one,
  // including a first document with index 0 or none; "" when the first document was built with
  // "mock".
  const Case cases[] = {
      {"first answers",
       Answer::document,
       test::firstAirQualityDocument(42),
       Answer::notAsked,
       {},
       "42"},
      {"first fails, second answers",
       Answer::fails,
       {},
       Answer::document,
       secondAirQuality(57),
       "57"},
      {"both fail", Answer::fails, {}, Answer::fails, {}, "0"},
      {"first fails, second does not decrypt", Answer::fails, {}, Answer::emptyDecryption, {}, "0"},
      {"index 0", Answer::document, test::firstAirQualityDocument(0), Answer::notAsked, {}, "0"},
      {"first does not decrypt", Answer::emptyDecryption, {}, Answer::notAsked, {}, "0"},
      {"first is mock",
       Answer::document,
       test::firstAirQualityDocument(57, "mock"),
       Answer::notAsked,
       {},
       ""},
      {"first has no index", Answer::document, Value::object(), Answer::notAsked, {}, "0"},
  };
  // notAsked sends nothing. That keeps the one-open-request assertion in answer and fail from
  // tripping when no fallback request exists.
  auto respond = [this](Answer how, const Value& document) {
    switch (how) {
      case Answer::document:
        answerDocument(document);
        break;
      case Answer::fails:
        fail();
        break;
      case Answer::emptyDecryption:
        answer(200, "");
        break;
      case Answer::notAsked:
        break;
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    startCase();
    ask();
    answerToken();
    answerDocument(test::weatherDocument());
    respond(c.first, c.firstDocument);
    const bool secondAsked = c.second != Answer::notAsked;
    // The fallback is sent only after the first source failed or did not decrypt, so three
    // requests are expected otherwise and four here.
    ASSERT_EQ(transport->requestCount(), secondAsked ? 4u : 3u);
    if (secondAsked) {
      EXPECT_EQ(lastRequest().url, GlobalConfig::airQualityFallbackURL(31.2, 121.5));
      EXPECT_EQ(lastRequest().timeoutSeconds, 5.0);
      EXPECT_EQ(lastRequest().header("Authorization"), std::string("Bearer ") + kToken);
      // The first source's failure is logged before the fallback goes out.
      EXPECT_TRUE(console.contains("InitAirQuality1 error"));
    }
    respond(c.second, c.secondDocument);
    expectDatesOfTheStart();
    EXPECT_EQ(timelines.at(0).entries.at(0).data.aqi, c.aqi);
    // The temperature stays "24" in every row: no air-quality outcome changes the weather fields.
    EXPECT_EQ(timelines.at(0).entries.at(0).data.temperature, "24");
  }
}

TEST_F(ProviderTest, hostileAnswersGiveOneTimelineAndNeverAMadeUpReading) {
  // Each case answers the token, then `weather`, `first` and `second` (empty: not asked).
  const std::string bigText(1 << 20, 'A');
  // Replaces temp and max_temp in the sample's metric observation. It then writes metric back into
  // observation and observation back into the document, level by level, before encrypting.
  auto withTemperatures = [](Value temp, Value maxTemp) {
    Value document = test::weatherDocument();
    Value observation = document["conditionsshort"]["observation"];
    Value metric = observation["metric"];
    metric.set("temp", std::move(temp));
    metric.set("max_temp", std::move(maxTemp));
    observation.set("metric", metric);
    document.set("conditionsshort", Value::object({{"observation", observation}}));
    return encryptedDocument(document);
  };
  const struct {
    const char* what;
    std::string weather;
    std::string first;
    std::string second;
    const char* temperature;
    const char* aqi;
  } cases[] = {
      {"temperature at the int64 limits",
       withTemperatures(std::numeric_limits<std::int64_t>::min(),
                        std::numeric_limits<std::int64_t>::max()),
       encryptedDocument(test::firstAirQualityDocument(7)), "", "-9223372036854775808", "7"},
      {"temperature beyond int64", withTemperatures(-1e300, 31),
       encryptedDocument(test::firstAirQualityDocument(7)), "", nullptr, "7"},
      {"weather is 1 MB of text", bigText, "", "", "", ""},
      {"weather is NaN", test::encrypted("NaN"), "", "", "", ""},
      {"first index at the lowest int64", encryptedDocument(test::weatherDocument()),
       test::encrypted(R"({"globalairquality":[{"air_quality_idx":-9223372036854775808}]})"), "",
       "24", "-9223372036854775808"},
      {"first index 1e300", encryptedDocument(test::weatherDocument()),
       test::encrypted(R"({"globalairquality":[{"air_quality_idx":1e300}]})"), "", "24",
       "9223372036854775807"},
      {"first is an array", encryptedDocument(test::weatherDocument()), test::encrypted("[42]"), "",
       "24", "0"},
      // Refused by its size as a failed request is: the second source is asked.
      {"first is 1 MB of text", encryptedDocument(test::weatherDocument()), bigText, "fail", "24",
       "0"},
      {"second index -1e300", encryptedDocument(test::weatherDocument()), "fail",
       test::encrypted(R"({"data":{"aqi":-1e300}})"), "24", "-9223372036854775808"},
      {"second index at the highest int64", encryptedDocument(test::weatherDocument()), "fail",
       test::encrypted(R"({"data":{"aqi":9223372036854775807}})"), "24", "9223372036854775807"},
      {"second is not JSON", encryptedDocument(test::weatherDocument()), "fail",
       test::encrypted("{\"data\":"), "24", "0"},
      {"second is a number", encryptedDocument(test::weatherDocument()), "fail",
       test::encrypted("57"), "24", "0"},
  };
  // "fail" fails the open request, while an empty string means the request is never asked, so
  // nothing is sent. This lets one table describe the weather, first and second answers.
  auto respond = [this](const std::string& body) {
    if (body == "fail") {
      fail();
    } else if (!body.empty()) {
      answer(200, body);
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    startCase();
    ask();
    answerToken();
    respond(c.weather);
    respond(c.first);
    respond(c.second);
    expectDatesOfTheStart();
    const CorvaneWidgetData& data = timelines.at(0).entries.at(0).data;
    // An int64-limit temperature is expected in full digits. The -1e300 row, which has no expected
    // text, gets only the prefix check.
    if (c.temperature) {
      EXPECT_EQ(data.temperature, c.temperature);
    } else {
      EXPECT_EQ(data.temperature.substr(0, 4), "-100");
    }
    EXPECT_EQ(data.aqi, c.aqi);
    EXPECT_EQ(data.location, "Shanghai");
  }
}

TEST_F(ProviderTest, everyDocumentTheServiceMaySendIsShownAsRead) {
  // Each row's clear text is encrypted and sent as the weather answer. The entry's fields are then
  // compared with what the row says a reader is shown.
  for (const auto& c : testing::readDocuments()) {
    SCOPED_TRACE(c.what);
    startCase();
    ask();
    answerToken();
    answer(200, test::encrypted(c.clear));
    answerDocument(test::firstAirQualityDocument(42));
    expectDatesOfTheStart();
    const SimpleEntry& entry = timelines.at(0).entries.at(0);
    const testing::ShownWeather& s = c.shown;
    EXPECT_EQ(entry.data.temperature, s.temperature);
    // The range joins low and high with "~"; for example, a low of "18" and a high of "27" give
    // "18~27".
    EXPECT_EQ(entry.data.temperatureRange, s.low + "~" + s.high);
    EXPECT_EQ(entry.data.feellike, s.feelsLike);
    EXPECT_EQ(entry.data.humidity, s.humidity);
    EXPECT_EQ(entry.data.wind, s.wind);
    EXPECT_EQ(entry.data.weatherPhrase, s.phrase);
    EXPECT_EQ(entry.data.icon, PublicFunction::weatherIconName(s.phrase));
    EXPECT_EQ(entry.data.uv, s.uv);
    // The rain field joins the chance and the precipitation as "chance % + precipitation" only
    // when the row's document has hours. Otherwise the field is empty.
    EXPECT_EQ(entry.data.rain, s.hasHours ? s.chanceOfRain + " % + " + s.precipitation : "");
    EXPECT_EQ(entry.data.aqi, "42");
    ASSERT_TRUE(entry.weather);
    EXPECT_EQ(entry.weather->day(1).dayPhrase, s.dayPhrase);
  }
}

TEST_F(ProviderTest, anAnswerWithNothingToUseEndsTheRefreshAsAFailureDoes) {
  // These answers decrypt but hold nothing to use. The refresh ends like a failed weather request:
  // no air-quality request, no made-up reading, and a console line naming the row's reason.
  for (const auto& c : testing::refusedAnswers()) {
    SCOPED_TRACE(c.what);
    startCase();
    ask();
    answerToken();
    answer(200, test::encrypted(c.clear));
    // Nothing more is asked, and the entry names the place and shows nothing made up.
    expectDatesOfTheStart();
    const SimpleEntry& entry = timelines.at(0).entries.at(0);
    EXPECT_EQ(entry.data.location, "Shanghai");
    EXPECT_EQ(entry.data.temperature, "");
    EXPECT_EQ(entry.data.humidity, "");
    EXPECT_EQ(entry.weather, nullptr);
    EXPECT_TRUE(console.contains("weather error: unreadable answer (" + c.reason + ")"));
  }
}

TEST_F(ProviderTest, theRefreshAsksAboutTheChosenSavedPlaceOrTheAppsPlace) {
  // The list holds two Osakas, a second Kyoto whose longitude is off the globe, and Atlantis at
  // latitude 91.
  setAppGroup("Key_LocationData", R"([
      {"location_city": "Osaka", "latitude": 34.69, "longitude": 135.5},
      {"location_city": "Kyoto", "latitude": 35.01, "longitude": 135.77},
      {"location_city": "Osaka", "latitude": 34.7, "longitude": 135.6},
      {"location_city": "Kyoto", "latitude": 35.0, "longitude": 1e308},
      {"location_city": "Atlantis", "latitude": 91, "longitude": 10}])");
  struct Case {
    const char* what;
    DynamicConfigurationIntent configuration;
    double latitude;
    double longitude;
    const char* location;
  };
  // Traced rows: "Kyoto" skips the off-globe second Kyoto and takes 35.01, 135.77, and "Osaka"
  // takes the later of its two entries, 34.7, 135.6. Atlantis, Nara and the nameless place fall
  // back to the app's place at 31.2, 121.5.
  const Case cases[] = {
      {"no place", DynamicConfigurationIntent(), 31.2, 121.5, "Shanghai"},
      {"a saved place (a later one off the globe)", placed("Kyoto"), 35.01, 135.77, "Kyoto"},
      {"a saved place off the globe", placed("Atlantis"), 31.2, 121.5, "Shanghai"},
      {"the last of two of one name", placed("Osaka"), 34.7, 135.6, "Osaka"},
      {"a place no longer saved", placed("Nara"), 31.2, 121.5, "Shanghai"},
      {"a place of no name", placed(""), 31.2, 121.5, "Shanghai"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RefreshPlace place = Provider::refreshPlace(c.configuration);
    EXPECT_EQ(place.latitude, c.latitude);
    EXPECT_EQ(place.longitude, c.longitude);
    EXPECT_EQ(place.location, c.location);
    EXPECT_EQ(place.unit, "metric");
  }
  setAppGroup("Key_LocationData", "not json");
  // A saved list that is not JSON also falls back to the app's place.
  EXPECT_EQ(Provider::refreshPlace(placed("Kyoto")).location, "Shanghai");
  // A list longer than a whole read takes (10,001 cities, 10 MB) is found in all the same.
  auto suite = foundation::UserDefaults::suite(shared::ServiceSettings::current().appGroup);
  ASSERT_TRUE(suite);
  // 10,001 cities with Nara last, so the lookup has to read past the first 10,000 entries to find
  // it.
  testing::storeSavedCities(*suite, 10'001, [](int i) {
    return i == 10'000 ? std::string("Nara") : "City " + std::to_string(i);
  });
  const RefreshPlace nara = Provider::refreshPlace(placed("Nara"));
  EXPECT_EQ(nara.location, "Nara");
  EXPECT_EQ(nara.latitude, 34.68);

  // The requests go out for the chosen place, and the record names it.
  setAppGroup("Key_LocationData", R"([{"location_city": "Kyoto", "latitude": 35.01,
                                       "longitude": 135.77}])");
  // Only Kyoto is saved now, so both requests must carry its coordinates.
  ask(placed("Kyoto"));
  answerToken();
  EXPECT_EQ(lastRequest().url, GlobalConfig::weatherURL(35.01, 135.77));
  answerDocument(test::weatherDocument());
  EXPECT_EQ(lastRequest().url, GlobalConfig::airQualityURL(35.01, 135.77));
  answerDocument(test::firstAirQualityDocument(9));
  const CorvaneWidgetData& data = theTimeline().entries.at(0).data;
  EXPECT_EQ(data.location, "Kyoto");
  EXPECT_EQ(data.city, "Kyoto");
  // The record carries the chosen place's name as both location and city, and its latitude as
  // text.
  EXPECT_EQ(data.latitude, "35.01");
}

TEST_F(ProviderTest, coordinatesAreReadOverTheWholeTextAndAnythingElseIsZero) {
  struct Case {
    const char* text;
    double value;
  };
  // Only a whole, finite decimal text within the latitude range counts. Surrounding spaces, nan,
  // inf, hex, a decimal comma and overflow all give 0. So do 91 and -90.5, while 90 and -90 are
  // kept.
  const Case cases[] = {{"31.2", 31.2}, {"-33.86", -33.86}, {"1e1", 10},  {"+5", 5},
                        {"", 0},        {" 31.2", 0},       {"31.2 ", 0}, {"nan", 0},
                        {"inf", 0},     {"0x1p4", 0},       {"31,2", 0},  {"1e999", 0},
                        {"90", 90},     {"-90", -90},       {"91", 0},    {"-90.5", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    setAppGroup("latitude", c.text);
    EXPECT_EQ(Provider::refreshPlace({}).latitude, c.value);
  }
  // A point off the globe is read as none: neither coordinate is taken.
  setAppGroup("latitude", "31.2");
  setAppGroup("longitude", "-181");
  // A longitude of -181 is off the globe, so the latitude of 31.2 is dropped as well.
  EXPECT_EQ(Provider::refreshPlace({}).latitude, 0);
  // With nothing in the app group the weather is asked for at 0,0 under no name, and the
  // unit is metric.
  for (const char* key : {"latitude", "longitude", "location", "temperatureUint"}) {
    // Stored as a number rather than text: refreshPlace treats the value as absent. The location
    // becomes empty and the unit defaults to metric.
    setAppGroup(key, Value(1));  // not text: as if absent
  }
  const RefreshPlace nowhere = Provider::refreshPlace({});
  EXPECT_EQ(nowhere.latitude, 0);
  EXPECT_EQ(nowhere.longitude, 0);
  EXPECT_EQ(nowhere.location, "");
  EXPECT_EQ(nowhere.unit, "metric");
  ask();
  answerToken();
  // With no coordinates, the weather is still asked for, at 0,0.
  EXPECT_EQ(lastRequest().url, GlobalConfig::weatherURL(0, 0));
  answerDocument(test::weatherDocument());
  answerDocument(test::firstAirQualityDocument(1));
  EXPECT_EQ(theTimeline().entries.at(0).data.temperatureUint, "metric");
}

TEST_F(ProviderTest, theImperialUnitReadsTheImperialObject) {
  setAppGroup("temperatureUint", "imperial");
  ask();
  answerToken();
  answerDocument(test::weatherDocument());
  answerDocument(test::firstAirQualityDocument(1));
  const CorvaneWidgetData& data = theTimeline().entries.at(0).data;
  EXPECT_EQ(data.temperatureUint, "imperial");
  // The imperial unit reads "75" and "88.0" from the same sample document that gives "24" in
  // metric.
  EXPECT_EQ(data.temperature, "75");
  EXPECT_EQ(data.tempMax, "88.0");
}

TEST_F(ProviderTest, noURLSecretOrTokenReachesTheConsoleOrTheDisk) {
  // Failures whose own texts carry the request's URL: none of it may be printed.
  const std::string leaky = "could not reach " + GlobalConfig::weatherURL(31.2, 121.5);
  // First refresh: the first air-quality source fails with a Network error and the fallback with
  // an HttpStatus error, both carrying the weather URL. That ends with "InitAirQuality2 error"
  // logged.
  ask();
  answerToken();
  answerDocument(test::weatherDocument());
  fail(ErrorKind::Network, leaky);
  fail(ErrorKind::HttpStatus, leaky);
  ask();
  // Second refresh: its token request fails over TLS, then the weather fails with a message
  // holding the token and the URL. The expected console text is still "weather error: timed out".
  transport->fail(transport->openRequests().front(), Error{ErrorKind::Tls, leaky, 0});
  env.runUntilIdle();
  fail(ErrorKind::Timeout, std::string(kToken) + " " + leaky);
  EXPECT_EQ(timelines.size(), 2u);
  ASSERT_FALSE(console.lines().empty());
  EXPECT_TRUE(console.contains("InitAirQuality2 error"));
  EXPECT_TRUE(console.contains("weather error: timed out"));
  for (const std::string& line : console.lines()) {
    SCOPED_TRACE(line);
    EXPECT_EQ(line.find("https://"), std::string::npos);
    EXPECT_EQ(line.find(test::kSecret), std::string::npos);
    EXPECT_EQ(line.find(kToken), std::string::npos);
    EXPECT_EQ(line.find("secret="), std::string::npos);
  }
  // The token lives in memory only: no file of the device holds it.
  for (const auto& file : std::filesystem::recursive_directory_iterator(env.deviceDir())) {
    if (!file.is_regular_file()) continue;
    std::ifstream in(file.path());
    const std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content.find(kToken), std::string::npos) << file.path();
  }
}

TEST_F(ProviderTest, theSharedClientWaitsNoLongerThanAWidgetMayRun) {
  // Clearing the shared client first makes the next sharedHttpClient call build a fresh one.
  // Clearing it again at the end keeps later cases from inheriting it.
  Provider::setSharedHttpClient(nullptr);
  const auto client = Provider::sharedHttpClient();
  EXPECT_EQ(client->defaultTimeoutSeconds(), Provider::kClientTimeoutSeconds);
  EXPECT_LT(Provider::kClientTimeoutSeconds, net::HttpClient::kDefaultTimeoutSeconds);
  // A second call returns the same client instead of building another.
  EXPECT_EQ(Provider::sharedHttpClient(), client);
  Provider::setSharedHttpClient(nullptr);
}

TEST(ProviderLimit, theAnswerLimitIsLoweredByTheEnvironmentButNeverRaised) {
  struct Case {
    const char* given;  // nullptr: not set
    std::size_t limit;
  };
  // Only a plain positive decimal text can lower the limit, as 131072 does. Unset, 524289, a value
  // past 64 bits, zero, empty, negative and "64k" all leave it at the full limit.
  const std::size_t full = Provider::kMaximumAnswerBytes;
  for (const Case& c : {Case{nullptr, full}, Case{"131072", 131072}, Case{"524289", full},
                        Case{"99999999999999999999", full}, Case{"0", full}, Case{"", full},
                        Case{"-5", full}, Case{"64k", full}}) {
    SCOPED_TRACE(c.given ? c.given : "(unset)");
    if (c.given) {
      ::setenv("CORVANE_WIDGET_ANSWER_LIMIT", c.given, 1);
    } else {
      ::unsetenv("CORVANE_WIDGET_ANSWER_LIMIT");
    }
    // The limit is read each time it is asked for, so setting the variable between calls changes
    // the result.
    EXPECT_EQ(Provider::maximumAnswerBytes(), c.limit);
  }
  ::unsetenv("CORVANE_WIDGET_ANSWER_LIMIT");
}

TEST_F(ProviderTest, previewsShowTheSampleRecordAndDocumentWithoutAsking) {
  // The placeholder has no place and is dated now. It shows the sample record and weather, and the
  // snapshot below does the same.
  const SimpleEntry placeholder = provider.placeholder({});
  EXPECT_EQ(placeholder.data, sampleWidgetData());
  EXPECT_EQ(placeholder.weather, WeatherSampleData::sampleWeather());
  EXPECT_EQ(placeholder.configuration.place(), nullptr);
  EXPECT_EQ(placeholder.date, foundation::MainLoop::main().now());

  std::vector<SimpleEntry> snapshots;
  auto snapshotWatch = widgets::requestSnapshot<SimpleEntry, DynamicConfigurationIntent>(
      provider, placed("Kyoto"), {},
      [&](SimpleEntry entry) { snapshots.push_back(std::move(entry)); });
  // The snapshot is delivered once the main loop runs. It keeps its configured place, Kyoto, and
  // no request is sent.
  env.runUntilIdle();
  ASSERT_EQ(snapshots.size(), 1u);
  EXPECT_TRUE(snapshotWatch.record().keptContract());
  EXPECT_EQ(snapshots[0].data, sampleWidgetData());
  EXPECT_EQ(snapshots[0].weather, WeatherSampleData::sampleWeather());
  ASSERT_TRUE(snapshots[0].configuration.place());
  EXPECT_EQ(snapshots[0].configuration.place()->displayString(), "Kyoto");
  EXPECT_EQ(transport->requestCount(), 0u);
}

// A reload asks every placed widget at once: those of one place and unit share one exchange
// and one decryption of each answer, whatever it brings, and each keeps its own entry, dates
// and place name. Another place has an exchange of its own; a later ask starts a new one.
TEST_F(ProviderTest, widgetsOfOnePlaceAskingTogetherShareOneExchange) {
  setAppGroup("Key_LocationData", R"([
      {"location_city": "Old Town", "latitude": 31.2, "longitude": 121.5},
      {"location_city": "Kyoto", "latitude": 35.01, "longitude": 135.77}])");
  // Counts calls of the decryption hook passed to the provider. Three widgets answered through one
  // exchange should decrypt the weather and the air quality once each, for 2 calls. A failed
  // weather request decrypts nothing, for 0 calls.
  int decryptions = 0;
  auto newProvider = [&] {
    transport = std::make_shared<net::FakeHttpTransport>();
    provider = Provider(std::make_shared<net::HttpClient>(transport), [&](std::string_view text) {
      ++decryptions;
      return PublicFunction::decryptResponse(text);
    });
    decryptions = 0;
  };
  std::map<std::string, Timeline<SimpleEntry>> got;
  std::vector<widgets::CompletionWatch<Timeline<SimpleEntry>>> watches;
  auto askAs = [&](const std::string& widget, const DynamicConfigurationIntent& configuration) {
    watches.push_back(widgets::requestTimeline<SimpleEntry, DynamicConfigurationIntent>(
        provider, configuration, {},
        [&got, widget](Timeline<SimpleEntry> t) { got.emplace(widget, std::move(t)); }));
    return foundation::MainLoop::main().now();
  };

  struct Case {
    const char* what;
    std::function<void(ProviderTest&)> script;
    std::size_t requests;
    int decryptions;
    const char* temperature;
    const char* aqi;
  };
  const Case cases[] = {
      {"answered",
       [](ProviderTest& t) {
         t.answerToken();
         t.answerDocument(test::weatherDocument());
         t.answerDocument(test::firstAirQualityDocument(42));
       },
       3, 2, "24", "42"},
      {"the weather fails",
       [](ProviderTest& t) {
         t.answerToken();
         t.fail();
       },
       2, 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    newProvider();
    got.clear();
    watches.clear();
    // The second ask is one second after the first, so the two entries' dates differ by 1. "Old
    // Town" is saved at the app's own 31.2, 121.5 and so joins the same exchange.
    const double firstAsked = askAs("first", {});
    env.advance(1);
    const double secondAsked = askAs("second", {});
    askAs("old town", placed("Old Town"));
    c.script(*this);
    EXPECT_EQ(transport->requestCount(), c.requests);
    EXPECT_EQ(decryptions, c.decryptions);
    ASSERT_EQ(got.size(), 3u);
    for (const auto& asked : watches) EXPECT_TRUE(asked.record().keptContract());
    // Each widget keeps the date of its own ask, and a reload policy two hours after that date.
    for (const auto& [widget, asked] : {std::pair{"first", firstAsked}, {"second", secondAsked}}) {
      const auto& timeline = got.at(widget);
      ASSERT_EQ(timeline.entries.size(), 1u);
      EXPECT_EQ(timeline.entries[0].date, asked) << widget;
      EXPECT_EQ(timeline.policy, widgets::TimelineReloadPolicy::after(asked + 7200)) << widget;
      EXPECT_EQ(timeline.entries[0].data.location, "Shanghai");
    }
    const SimpleEntry& oldTown = got.at("old town").entries.at(0);
    // Sharing the exchange does not take away Old Town's own name for location and city.
    EXPECT_EQ(oldTown.data.location, "Old Town");
    EXPECT_EQ(oldTown.data.city, "Old Town");
    for (const auto& [widget, timeline] : got) {
      SCOPED_TRACE(widget);
      EXPECT_EQ(timeline.entries.at(0).data.temperature, c.temperature);
      EXPECT_EQ(timeline.entries.at(0).data.aqi, c.aqi);
      // Every widget's entry holds the same weather object as the first widget's, even when that
      // object is null.
      EXPECT_EQ(timeline.entries.at(0).weather, got.at("first").entries.at(0).weather);
    }
    askAs("later", {});
    // The exchange has already ended, so a later ask starts a new one with its own token request.
    EXPECT_EQ(transport->requestCount(), c.requests + 1);
    endOpenRequests();
  }

  newProvider();
  askAs("shanghai", {});
  askAs("kyoto", placed("Kyoto"));
  // Shanghai and Kyoto differ in place, so each sends its own token request.
  EXPECT_EQ(transport->requestCount(), 2u);
  // Ended here, while what their completions write to is still in scope.
  endOpenRequests();
}

TEST_F(ProviderTest, aRefreshOutlivesItsProvider) {
  auto owned = std::make_unique<Provider>(std::make_shared<net::HttpClient>(transport));
  widgets::requestTimeline<SimpleEntry, DynamicConfigurationIntent>(
      *owned, {}, {}, [this](Timeline<SimpleEntry> t) { timelines.push_back(std::move(t)); });
  // The provider is destroyed before any answer arrives. The refresh still completes with the
  // later answers, as the aqi of 5 shows.
  owned.reset();
  answerToken();
  answerDocument(test::weatherDocument());
  answerDocument(test::firstAirQualityDocument(5));
  ASSERT_EQ(timelines.size(), 1u);
  EXPECT_EQ(timelines[0].entries.at(0).data.aqi, "5");
}

}  // namespace
}  // namespace corvane::widget
