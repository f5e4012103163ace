// Checks the world-city table that the app ships (resources/world-cities.json): the city
// search reads it as it is, so its form must hold exactly.

#include <gtest/gtest.h>

#include <iostream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/DeviceDirectory.h"
#include "platform/location/TimeZoneLookup.h"

namespace corvane::location {
namespace {

using Json = nlohmann::ordered_json;

class WorldCities : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const auto path = foundation::Bundle::main().pathForResource("world-cities", "json");
    ASSERT_TRUE(path) << "world-cities.json is missing from the resources";
    auto read = foundation::DeviceDirectory::readFile(*path);
    ASSERT_TRUE(read.ok()) << read.error().message;
    text_ = new std::string(std::move(read).value());
    table_ = new Json(Json::parse(*text_, nullptr, false));
  }
  static void TearDownTestSuite() {
    delete table_;
    delete text_;
    table_ = nullptr;
    text_ = nullptr;
  }

  static const Json& table() { return *table_; }

  static std::string* text_;
  static Json* table_;
};

std::string* WorldCities::text_ = nullptr;
Json* WorldCities::table_ = nullptr;

TEST_F(WorldCities, isOneArrayWithNoWhiteSpaceBetweenTokens) {
  ASSERT_FALSE(table().is_discarded()) << "the table is not valid JSON";
  ASSERT_TRUE(table().is_array());
  // Written back without indentation the text must come out byte for byte the same.
  EXPECT_TRUE(table().dump() == *text_) << "the table has white space or escapes of its own";
}

TEST_F(WorldCities, holdsRecordsOfEightStringMembersInOrder) {
  ASSERT_TRUE(table().is_array());
  const std::vector<std::string> members = {"id",        "cityEn",    "cityZh", "countryCode",
                                            "countryEn", "countryZh", "lat",    "lon"};
  const std::regex code("[A-Z]{2}");
  const std::regex id("([A-Z]{2})([0-9]{5,8})");
  const std::regex coordinate("-?[0-9]{1,3}\\.[0-9]{1,6}");
  const std::regex latin("[\\x20-\\x7e]+");
  const std::set<std::string> excluded = {"CN", "TW", "HK", "MO"};
  std::set<std::string> ids;
  std::set<std::string> countries;
  for (std::size_t i = 0; i < table().size(); ++i) {
    const auto& record = table()[i];
    SCOPED_TRACE("record " + std::to_string(i) + ": " + record.dump());
    ASSERT_TRUE(record.is_object());
    std::vector<std::string> keys;
    for (const auto& [key, value] : record.items()) {
      keys.push_back(key);
      ASSERT_TRUE(value.is_string()) << key;
      EXPECT_FALSE(value.get<std::string>().empty()) << key;
    }
    ASSERT_EQ(keys, members);

    const auto countryCode = record["countryCode"].get<std::string>();
    EXPECT_TRUE(std::regex_match(countryCode, code));
    EXPECT_FALSE(excluded.count(countryCode));
    std::smatch parts;
    const auto recordId = record["id"].get<std::string>();
    EXPECT_TRUE(std::regex_match(recordId, parts, id) && parts[1] == countryCode);
    EXPECT_TRUE(ids.insert(recordId).second) << "duplicate id";
    EXPECT_TRUE(std::regex_match(record["cityEn"].get<std::string>(), latin));

    const auto lat = record["lat"].get<std::string>();
    const auto lon = record["lon"].get<std::string>();
    ASSERT_TRUE(std::regex_match(lat, coordinate) && std::regex_match(lon, coordinate));
    EXPECT_LE(std::abs(std::stod(lat)), 90.0);
    EXPECT_LE(std::abs(std::stod(lon)), 180.0);
    countries.insert(countryCode);
  }
  std::cout << "records: " << table().size() << ", countries: " << countries.size() << std::endl;
  EXPECT_GE(table().size(), 4000u);
  EXPECT_LE(table().size(), 5000u);
  EXPECT_GE(countries.size(), 190u);
}

TEST_F(WorldCities, startsWithTokyoAndEndsWithYeovilton) {
  ASSERT_TRUE(table().is_array());
  ASSERT_FALSE(table().empty());
  const auto& first = table().front();
  EXPECT_EQ(first["id"], "JP1850147");
  EXPECT_EQ(first["cityEn"], "Tokyo");
  EXPECT_EQ(first["cityZh"], "东京");
  EXPECT_EQ(first["countryCode"], "JP");
  EXPECT_EQ(first["countryEn"], "Japan");
  EXPECT_EQ(first["countryZh"], "日本");
  EXPECT_NEAR(std::stod(first["lat"].get<std::string>()), 35.6895, 0.001);
  EXPECT_NEAR(std::stod(first["lon"].get<std::string>()), 139.6917, 0.001);

  const auto& last = table().back();
  EXPECT_EQ(last["cityEn"], "Yeovilton");
  EXPECT_EQ(last["countryCode"], "GB");
  EXPECT_NEAR(std::stod(last["lat"].get<std::string>()), 51.0, 0.01);
  EXPECT_NEAR(std::stod(last["lon"].get<std::string>()), -2.6, 0.01);
}

// The city list shows each saved city's local time: every city of the table must lie
// within reach of the zone data, or its clock would read GMT.
TEST_F(WorldCities, everyCityHasATimeZone) {
  ASSERT_TRUE(table().is_array());
  const auto& lookup = TimeZoneLookup::shared();
  for (const auto& record : table()) {
    const auto zone = lookup.zoneIdentifier(std::stod(record["lat"].get<std::string>()),
                                            std::stod(record["lon"].get<std::string>()));
    EXPECT_NE(zone, "GMT") << record.dump();
  }
}

}  // namespace
}  // namespace corvane::location
