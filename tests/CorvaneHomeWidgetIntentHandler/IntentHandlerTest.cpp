/*
 * These tests cover the intent handler that offers the app's saved cities as place options for a
 * widget. Cities are stored as JSON text under the location-data key of the app-group defaults.
 * providePlaceOptionsCollection reads them, drops repeated names and returns Place items whose
 * identifier equals their name. WidgetConfigurationService then loads a widget's archived intent,
 * writes the chosen option into it, saves it and asks for a reload. The fixture sets the current
 * service settings before each test, and optionNames runs the handler and checks that it completes
 * once, synchronously, without error.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CorvaneHomeWidgetIntentHandler/ExtensionMain.h"
#include "CorvaneHomeWidgetIntentHandler/IntentHandler.h"
#include "CorvaneShared/AppGroupKeys.h"
#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/intents/WidgetConfigurationService.h"
#include "tests/support/SavedCities.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::intents {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class IntentHandlerTest : public ::testing::Test {
 protected:
  // Only the base URL is set; the app group keeps its default value, which the helpers read back
  // through current().
  IntentHandlerTest() {
    shared::ServiceSettings settings;
    settings.baseURL = "https://service.test";
    shared::ServiceSettings::setCurrent(settings);
  }

  static void storeLocationData(const json::Value& value) {
    auto suite = foundation::UserDefaults::suite(shared::ServiceSettings::current().appGroup);
    ASSERT_TRUE(suite);
    suite->set(shared::AppGroupKeys::locationData.name(), value);
    suite->synchronize();
  }
  static void storeCities(std::string_view json) {
    // The cities are stored as pretty-rendered JSON text rather than as a parsed value. Text is
    // the form the handler reads, as the "not text" case below shows.
    storeLocationData(json::parse(json).renderPretty().value());
  }

  // The names of the options, as the handler hands them over; checks that it completes once,
  // before it returns, with no error.
  static std::vector<std::string> optionNames() {
    auto handler = IntentHandler::make();
    int calls = 0;
    std::vector<std::string> names;
    handler->providePlaceOptionsCollection(
        DynamicConfigurationIntent(),
        [&](std::optional<DynamicConfigurationIntentHandling::PlaceCollection> places,
            std::optional<foundation::Error> error) {
          ++calls;
          EXPECT_FALSE(error);
          EXPECT_TRUE(places);
          if (!places) return;
          for (const Place& place : places->allItems()) {
            EXPECT_EQ(place.identifier(), place.displayString());
            EXPECT_FALSE(place.pronunciationHint());
            names.push_back(place.displayString());
          }
        });
    // calls is checked after providePlaceOptionsCollection returns, so a completion that arrives
    // later, or twice, fails here.
    EXPECT_EQ(calls, 1);
    return names;
  }

  testing::TestEnvironment env;
};

TEST_F(IntentHandlerTest, offersEachSavedCityOnceInTheAppsOrder) {
  // Only the first of two equal names is kept, whatever its coordinates, and the order of first
  // appearances is kept too. The comparison is case-sensitive, so "Paris" and "paris" are both
  // offered.
  storeCities(R"([{"location_city": "London", "latitude": 51.5},
                  {"location_city": "Paris"},
                  {"location_city": "London", "latitude": 42.98},
                  {"location_city": "paris"}])");
  EXPECT_THAT(optionNames(), ElementsAre("London", "Paris", "paris"));
}

TEST_F(IntentHandlerTest, citiesReadLeniently) {
  // A number or boolean name is offered as its JSON text. The entry without location_city, the
  // null one and the bare text "Rome" yield no more than the single empty name.
  storeCities(R"([{"location_city": 12}, {"location_city": true}, {"weatherId": 3},
                  {"location_city": null}, "Rome", {"location_city": "Oslo"}])");
  EXPECT_THAT(optionNames(), ElementsAre("12", "true", "", "Oslo"));
}

// Each case must yield no options. The cases are no suite, no key, a JSON value instead of text, a
// number, unparsable text, an object, an empty list, and a list cut short after a complete first
// city.
TEST_F(IntentHandlerTest, storesWithoutAListOfCitiesOfferNothing) {
  struct Case {
    const char* name;
    std::optional<json::Value> stored;  // nullopt: the key is absent
    bool suiteUnavailable = false;
  };
  const Case cases[] = {
      {"suite unavailable", json::Value("[{\"location_city\": \"Oslo\"}]"), true},
      {"key absent", std::nullopt},
      {"not text", json::parse(R"([{"location_city": "Oslo"}])")},
      {"number", json::Value(7)},
      {"not JSON", json::Value("not json")},
      {"an object", json::Value("{}")},
      {"an empty list", json::Value("[]")},
      {"a list broken after its first city", json::Value(R"([{"location_city": "Oslo"}, {)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The suites are made available first so the key can be cleared and rewritten. Each case's
    // availability is set only after that.
    foundation::UserDefaults::setSuitesUnavailableForTesting(false);
    auto suite = foundation::UserDefaults::suite(shared::ServiceSettings::current().appGroup);
    suite->remove(shared::AppGroupKeys::locationData.name());
    if (c.stored) storeLocationData(*c.stored);
    foundation::UserDefaults::setSuitesUnavailableForTesting(c.suiteUnavailable);
    EXPECT_THAT(optionNames(), IsEmpty());
  }
  // This restores availability for the tests that follow.
  foundation::UserDefaults::setSuitesUnavailableForTesting(false);
}

// 10,001 saved cities as the app writes them are more text (10 MB) than a reader of the whole
// document takes; read row by row, every city is offered.
TEST_F(IntentHandlerTest, offersPlacesFromAListOfAnyLength) {
  auto suite = foundation::UserDefaults::suite(shared::ServiceSettings::current().appGroup);
  ASSERT_TRUE(suite);
  testing::storeSavedCities(*suite, 10'001,
                            [](int i) { return "City " + std::to_string(i % 10'000); });
  // The stored text is over 8 MiB.
  ASSERT_GT(suite->string("Key_LocationData")->size(), std::size_t{8} << 20);

  const auto names = optionNames();
  ASSERT_EQ(names.size(), 10'000u);  // the last city's name is the first's again
  EXPECT_EQ(names.front(), "City 0");
  EXPECT_EQ(names.back(), "City 9999");
}

TEST_F(IntentHandlerTest, handlesEveryIntentItself) {
  auto handler = IntentHandler::make();
  // Identity is compared through the INExtension base, because handler() returns that type.
  const void* self = static_cast<INExtension*>(handler.get());
  DynamicConfigurationIntent configured;
  configured.setPlace(std::make_shared<Place>("Oslo", "Oslo"));
  // The handler returns itself whether or not the intent already has a place.
  EXPECT_EQ(handler->handler(DynamicConfigurationIntent()).get(), self);
  EXPECT_EQ(handler->handler(configured).get(), self);
}

TEST_F(IntentHandlerTest, aChosenOptionIsStoredSoTheWidgetsIntentReadsItBack) {
  storeCities(R"([{"location_city": "Oslo"}, {"location_city": "Kyoto"}])");
  // startExtension switches the main bundle to the intent handler's, so the definition resource is
  // found there.
  auto provider = startExtension();
  EXPECT_EQ(foundation::Bundle::main().bundleIdentifier(),
            "com.corvane.app.CorvaneHomeWidgetIntentHandler");
  auto definition = ConfigurationDefinition::load(
      *foundation::Bundle::main().pathForResource("intents/DynamicConfiguration", "json"));
  ASSERT_TRUE(definition.ok()) << definition.error().message;
  EXPECT_EQ(definition->intentClass, "DynamicConfigurationIntent");
  EXPECT_EQ(definition->parameter, "place");
  EXPECT_EQ(definition->parameterClass, "Place");

  // One placed widget, configured once already; the host keeps its archive.
  DynamicConfigurationIntent first;
  first.setPlace(std::make_shared<Place>("Oslo", "Oslo"));
  std::string stored = DynamicConfigurationIntent::archive(first);
  std::vector<std::string> reloads;
  // The three callbacks load a widget's archive (only widget "7" has one), save a new archive and
  // record each reload.
  WidgetConfigurationService service(
      provider, *definition,
      {[&](std::string_view widget) -> std::optional<std::string> {
         if (widget != "7") return std::nullopt;
         return stored;
       },
       [&](std::string_view, std::string archive) {
         stored = std::move(archive);
         return foundation::ok();
       },
       [&](std::string_view widget) { reloads.emplace_back(widget); }});

  std::vector<INObject> options;
  service.options("7", [&](foundation::Result<std::vector<INObject>> answer) {
    ASSERT_TRUE(answer.ok());
    options = *answer;
  });
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[1].displayString(), "Kyoto");

  // Choosing Kyoto overwrites the stored archive and reloads only widget "7".
  ASSERT_TRUE(service.choose("7", options[1]).ok());
  EXPECT_THAT(reloads, ElementsAre("7"));
  auto place = DynamicConfigurationIntent::unarchive(stored).place();
  ASSERT_TRUE(place);
  EXPECT_EQ(place->identifier(), "Kyoto");
  EXPECT_EQ(place->displayString(), "Kyoto");

  // A widget with no archive gives NotFound, and nothing is reloaded.
  EXPECT_EQ(service.choose("8", options[0]).error().kind, foundation::ErrorKind::NotFound);
  EXPECT_THAT(reloads, ElementsAre("7"));
}

TEST_F(IntentHandlerTest, aDamagedConfigurationIsReplacedByAFreshOne) {
  const ConfigurationDefinition definition{"DynamicConfigurationIntent", "place", "Place"};
  // The archives are empty, unparsable, of another intent class, and with parameters that are not
  // an object. Each becomes a fresh intent holding the chosen place.
  for (const char* archive : {"", "{not json", R"({"$class": "OtherIntent"})",
                              R"({"$class": "DynamicConfigurationIntent", "parameters": 3})"}) {
    SCOPED_TRACE(archive);
    auto updated =
        WidgetConfigurationService::withParameter(archive, definition, INObject("Lima", "Lima"));
    ASSERT_TRUE(updated.ok());
    auto place = DynamicConfigurationIntent::unarchive(*updated).place();
    ASSERT_TRUE(place);
    EXPECT_EQ(place->identifier(), "Lima");
  }
}

}  // namespace
}  // namespace corvane::intents
