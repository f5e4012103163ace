/*
 * These tests cover the reader of the app-group defaults that the application publishes. It offers
 * a text lookup by key, loadJSON, which parses a stored text into a JSON value and yields null for
 * anything else, and forEachElement, which walks a stored JSON array text one element at a time.
 * The fixture makes "group.test.reader" the current app group. publish writes through a separate
 * UserDefaults on that group's defaults file and synchronizes it, so every read goes through the
 * file.
 */
#include "CorvaneShared/AppGroupReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CorvaneShared/AppGroupKeys.h"
#include "CorvaneShared/ServiceSettings.h"
#include "platform/foundation/UserDefaults.h"
#include "tests/support/TestEnvironment.h"

namespace corvane::shared {
namespace {

using foundation::UserDefaults;

class AppGroupReaderTest : public ::testing::Test {
 protected:
  AppGroupReaderTest() {
    ServiceSettings settings;
    settings.appGroup = "group.test.reader";
    ServiceSettings::setCurrent(settings);
  }
  // What the application writes, through a defaults object of its own, as another process
  // would.
  void publish(std::string_view key, UserDefaults::Value value) {
    // This is the same path the reader's suite uses; the key-table test copies its fixture file
    // there.
    UserDefaults writer(env_.deviceDir() / "AppGroup" / "group.test.reader" / "defaults.json");
    writer.set(key, std::move(value));
    ASSERT_TRUE(writer.synchronize());
  }
  testing::TestEnvironment env_;
};

TEST_F(AppGroupReaderTest, readsTheJsonTextTheAppPublished) {
  publish("Key_LocationData", R"([{"location_city": "Tokyo", "latitude": 35.689499}])");
  const json::Value cities = AppGroupReader::loadJSON("Key_LocationData");
  ASSERT_TRUE(cities.isArray());
  EXPECT_EQ(cities[0]["location_city"].asText(), "Tokyo");
  // A number inside the JSON text keeps its full precision.
  EXPECT_EQ(cities[0]["latitude"].asDouble(), 35.689499);
}

TEST_F(AppGroupReaderTest, anythingButJsonTextReadsAsNull) {
  EXPECT_TRUE(AppGroupReader::loadJSON("Key_LocationData").isNull());  // absent
  // Broken text, a number and a stored array all read as null; only text that parses counts.
  const UserDefaults::Value stored[] = {"[{", 12, UserDefaults::Value::array({1, 2})};
  for (const auto& value : stored) {
    SCOPED_TRACE(value.renderCompact().valueOr("?"));
    publish("Key_LocationData", value);
    EXPECT_TRUE(AppGroupReader::loadJSON("Key_LocationData").isNull());
  }
  publish("temperatureNumber", 12);
  EXPECT_EQ(AppGroupReader::string("temperatureNumber"), std::nullopt);
}

TEST_F(AppGroupReaderTest, unavailableSuiteReadsAsNull) {
  publish("Key_LocationData", "[]");
  // With suites unavailable there is no suite, and every read falls back to null or nullopt, even
  // for published data.
  UserDefaults::setSuitesUnavailableForTesting(true);
  EXPECT_EQ(AppGroupReader::suite(), nullptr);
  EXPECT_TRUE(AppGroupReader::loadJSON("Key_LocationData").isNull());
  EXPECT_EQ(AppGroupReader::string("location"), std::nullopt);
}

// The key table against a defaults file as an earlier build of the app left it after a
// refresh: every stored member is a key of the table, and each reads back in its form.
TEST_F(AppGroupReaderTest, theKeyTableReadsAFileTheAppWrote) {
  // Names are checked unique at compile time and counted again at run time against kCount.
  static_assert(AppGroupKeys::namesAreUnique());
  std::set<std::string> names;
  for (const auto& entry : AppGroupKeys::all()) names.emplace(entry.name);
  EXPECT_EQ(names.size(), AppGroupKeys::kCount);

  const auto folder = env_.deviceDir() / "AppGroup" / "group.test.reader";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(std::string(CORVANE_SHARED_TEST_DATA) + "/app-group-defaults.json",
                             folder / "defaults.json");
  const json::Value stored = UserDefaults(folder / "defaults.json").dictionaryRepresentation();
  // Every member of the copied file must be a key of the table.
  for (const std::string& name : stored.keys()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(names.count(name), 1u);
  }
  // The app never writes airAQI (its refresh passes it empty); every other key is there.
  EXPECT_EQ(stored.size(), AppGroupKeys::kCount - 1);

  for (const auto key : AppGroupKeys::snapshot) {
    SCOPED_TRACE(key.name());
    // Every snapshot key except airAQI reads back as text.
    EXPECT_EQ(AppGroupReader::string(key).has_value(), key != AppGroupKeys::airAQI);
  }
  EXPECT_EQ(AppGroupReader::string(AppGroupKeys::latitude), "35.689499");
  EXPECT_EQ(AppGroupReader::string(AppGroupKeys::temperatureUint), "imperial");
  const json::Value cities = AppGroupReader::loadJSON(AppGroupKeys::locationData);
  ASSERT_EQ(cities.size(), 1u);
  EXPECT_EQ(cities[0]["location_city"].asText(), "Tokyo");
  EXPECT_EQ(cities[0]["weatherId"].asInt64(), 1);
}

TEST_F(AppGroupReaderTest, forEachElementReadsAJsonArrayOneElementAtATime) {
  const std::string deepest = std::string(63, '[') + std::string(63, ']');  // 64 with the list
  struct Case {
    const char* name;
    UserDefaults::Value stored;
    bool read;
    std::vector<json::Value> elements;  // all of them, when read
  };
  // The valid cases cover blank space around the list, and brackets, commas and escaped quotes
  // inside texts and nested values. The depth case sits at the limit a whole read allows. The
  // failing cases cover one level deeper, stray or missing commas, trailing text, unclosed lists
  // or texts, a mismatched closer, an object and a stored non-text value.
  const std::vector<Case> cases{
      {"empty", " [ ] ", true, {}},
      {"brackets and commas in texts and nested lists",
       "\n[ 1 , {\"a\": [2, \"],\\\"}\"]} ,\"x,y\"]\n",
       true,
       {1, json::parse(R"({"a": [2, "],\"}"]})"), "x,y"}},
      {"as deep as a whole read allows", "[" + deepest + "]", true, {json::parse(deepest)}},
      {"one level deeper", "[[" + deepest + "]]", false, {}},
      {"a comma too many", "[1,]", false, {}},
      {"two values for one", "[1 2]", false, {}},
      {"something after the list", "[1] x", false, {}},
      {"a list left open", "[1, {", false, {}},
      {"a text left open", "[1, \"a", false, {}},
      {"a brace for a bracket", "[1}", false, {}},
      {"an object", R"({"a": 1})", false, {}},
      {"not text", UserDefaults::Value::array({1}), false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    publish("Key_LocationData", c.stored);
    std::vector<json::Value> seen;
    EXPECT_EQ(AppGroupReader::forEachElement(AppGroupKeys::locationData,
                                             [&](const json::Value& e) { seen.push_back(e); }),
              c.read);
    // A failed read's partial elements are not checked; only its return value is.
    if (c.read) {
      EXPECT_EQ(seen, c.elements);
    }
  }
}

}  // namespace
}  // namespace corvane::shared
