// Checks the world-city table that the app ships (resources/world-cities.json): the city
// search reads it as it is, so its form must hold exactly.

#include <gtest/gtest.h>

#include <iostream>
#include <regex>
#include <set>
#include <string>

#include "platform/json/Value.h"
#include "platform/location/TimeZoneLookup.h"
#include "platform/location/WorldCityTable.h"

namespace corvane::location {
namespace {

// One fixture for the suite: the bundled table is read once, before the first test, and shared by
// all of them.
class WorldCities : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto bundled = WorldCityTable::bundled();
    ASSERT_TRUE(bundled) << bundled.error().message;
    // Held as a heap-allocated shared_ptr behind a static pointer, so it lives from SetUpTestSuite
    // until TearDownTestSuite deletes it.
    table_ = new std::shared_ptr<const WorldCityTable>(*bundled);
  }
  static void TearDownTestSuite() {
    delete table_;
    table_ = nullptr;
  }

  // Dereferences twice, the pointer and then the shared_ptr, so it is usable only between the
  // suite's set-up and tear-down.
  static const WorldCityTable& table() { return **table_; }

  static std::shared_ptr<const WorldCityTable>* table_;
};

std::shared_ptr<const WorldCityTable>* WorldCities::table_ = nullptr;

TEST_F(WorldCities, isOneArrayWithNoWhiteSpaceBetweenTokens) {
  // Parses the raw text rather than the records, so the check applies to the file exactly as
  // shipped.
  const auto parsed = json::tryParse(table().text());
  ASSERT_TRUE(parsed) << "the table is not valid JSON";
  ASSERT_TRUE(parsed->isArray());
  // Written back without indentation the text must come out byte for byte the same.
  EXPECT_TRUE(parsed->renderCompact().valueOr("") == table().text())
      << "the table has white space or escapes of its own";
}

TEST_F(WorldCities, holdsRecordsOfEightStringMembersInOrder) {
  // checkForm returns the count of records it accepted, which must equal the number the table
  // exposes.
  const auto form = WorldCityTable::checkForm(table().text());
  ASSERT_TRUE(form) << form.error().message;
  ASSERT_EQ(*form, table().records().size());
  const std::regex code("[A-Z]{2}");
  // An id is the country code followed by five to eight digits, and its code part must equal the
  // record's countryCode.
  const std::regex id("([A-Z]{2})([0-9]{5,8})");
  // Plain decimals only: an optional minus, one to three whole digits and one to six decimals,
  // with no exponent or plus sign.
  const std::regex coordinate("-?[0-9]{1,3}\\.[0-9]{1,6}");
  const std::regex latin("[\\x20-\\x7e]+");
  const std::set<std::string> excluded = {"CN", "TW", "HK", "MO"};
  std::set<std::string> countries;
  for (std::size_t i = 0; i < table().records().size(); ++i) {
    const auto& record = table().records()[i];
    SCOPED_TRACE("record " + std::to_string(i) + ": " + record.id + " " + record.cityEn);
    for (const std::string* member :
         {&record.id, &record.cityEn, &record.cityZh, &record.countryCode, &record.countryEn,
          &record.countryZh, &record.lat, &record.lon}) {
      EXPECT_FALSE(member->empty());
    }
    EXPECT_TRUE(std::regex_match(record.countryCode, code));
    EXPECT_FALSE(excluded.count(record.countryCode));
    std::smatch parts;
    EXPECT_TRUE(std::regex_match(record.id, parts, id) && parts[1] == record.countryCode);
    EXPECT_TRUE(std::regex_match(record.cityEn, latin));
    ASSERT_TRUE(std::regex_match(record.lat, coordinate) &&
                std::regex_match(record.lon, coordinate));
    // Both coordinates must read as numbers; the message treats an empty result as a point off the
    // globe.
    EXPECT_TRUE(record.latitude() && record.longitude()) << "off the globe";
    countries.insert(record.countryCode);
  }
  std::cout << "records: " << table().records().size() << ", countries: " << countries.size()
            << std::endl;
  // Size bounds: 4000 to 5000 records over at least 190 countries.
  EXPECT_GE(table().records().size(), 4000u);
  EXPECT_LE(table().records().size(), 5000u);
  EXPECT_GE(countries.size(), 190u);
}

TEST_F(WorldCities, startsWithTokyoAndEndsWithYeovilton) {
  ASSERT_FALSE(table().records().empty());
  const auto& first = table().records().front();
  EXPECT_EQ(first.id, "JP1850147");
  EXPECT_EQ(first.cityEn, "Tokyo");
  EXPECT_EQ(first.cityZh, "东京");
  EXPECT_EQ(first.countryCode, "JP");
  EXPECT_EQ(first.countryEn, "Japan");
  EXPECT_EQ(first.countryZh, "日本");
  // value_or(0) makes a missing coordinate fail the comparison instead of throwing.
  EXPECT_NEAR(first.latitude().value_or(0), 35.6895, 0.001);
  EXPECT_NEAR(first.longitude().value_or(0), 139.6917, 0.001);

  const auto& last = table().records().back();
  EXPECT_EQ(last.cityEn, "Yeovilton");
  EXPECT_EQ(last.countryCode, "GB");
  EXPECT_NEAR(last.latitude().value_or(0), 51.0, 0.01);
  EXPECT_NEAR(last.longitude().value_or(0), -2.6, 0.01);
}

// The city list shows each saved city's local time: every city of the table must lie
// within reach of the zone data, or its clock would read GMT.
TEST_F(WorldCities, everyCityHasATimeZone) {
  const auto& lookup = TimeZoneLookup::shared();
  for (const auto& record : table().records()) {
    // value_or(0) stands in only for coordinates the form test above already requires to be
    // present.
    const auto zone =
        lookup.zoneIdentifier(record.latitude().value_or(0), record.longitude().value_or(0));
    EXPECT_NE(zone, "GMT") << record.id;
  }
}

}  // namespace
}  // namespace corvane::location
