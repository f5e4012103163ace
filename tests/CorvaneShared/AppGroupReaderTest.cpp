#include "CorvaneShared/AppGroupReader.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(cities[0]["latitude"].asDouble(), 35.689499);
  EXPECT_EQ(AppGroupReader::string("Key_LocationData").value_or("").front(), '[');
}

TEST_F(AppGroupReaderTest, anythingButJsonTextReadsAsNull) {
  publish("notJson", "[{");
  publish("number", 12);
  publish("array", UserDefaults::Value::array({1, 2}));
  for (const char* key : {"notJson", "number", "array", "absent"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(AppGroupReader::loadJSON(key).isNull());
  }
  EXPECT_EQ(AppGroupReader::string("number"), std::nullopt);
}

TEST_F(AppGroupReaderTest, unavailableSuiteReadsAsNull) {
  publish("Key_LocationData", "[]");
  UserDefaults::setSuitesUnavailableForTesting(true);
  EXPECT_EQ(AppGroupReader::suite(), nullptr);
  EXPECT_TRUE(AppGroupReader::loadJSON("Key_LocationData").isNull());
  EXPECT_EQ(AppGroupReader::string("Key_LocationData"), std::nullopt);
}

}  // namespace
}  // namespace corvane::shared
