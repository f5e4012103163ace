/*
 * Tests the world city search over a six-row table parsed from text. names() builds SearchRows
 * from matches for a query and language, reads each row's name, and checks the count against
 * searchTable, so both ways of searching must agree. The tests cover case-insensitive English
 * matching, literal Chinese matching, merging of duplicate places, matching by country, the
 * placemark built for each language, the minimum query length and the address line made from a
 * placemark.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Corvane/cities/CitySearch.h"

namespace corvane::app {
namespace {

using location::Placemark;

// A few records in table order: two Japanese cities, one with the same name and coordinates
// twice, a Chinese city, and a city whose country name holds "tok" nowhere.
constexpr const char* kTable = R"([
  {"id":"1","cityEn":"Tokyo","cityZh":"东京","countryCode":"JP","countryEn":"Japan","countryZh":"日本","lat":"35.6895","lon":"139.6917"},
  {"id":"2","cityEn":"Osaka","cityZh":"大阪","countryCode":"JP","countryEn":"Japan","countryZh":"日本","lat":"34.6937","lon":"135.5023"},
  {"id":"3","cityEn":"Beijing","cityZh":"北京","countryCode":"CN","countryEn":"China","countryZh":"中国","lat":"39.9042","lon":"116.4074"},
  {"id":"4","cityEn":"Tokyo","cityZh":"东京","countryCode":"JP","countryEn":"Japan","countryZh":"日本","lat":"35.6895","lon":"139.6917"},
  {"id":"5","cityEn":"Zürich","cityZh":"苏黎世","countryCode":"CH","countryEn":"Switzerland","countryZh":"瑞士","lat":"47.3769","lon":"8.5417"},
  {"id":"6","cityEn":"Tokat","cityZh":"托卡特","countryCode":"TR","countryEn":"Turkey","countryZh":"土耳其","lat":"not a number","lon":""}
])";

class CitySearchTest : public ::testing::Test {
 protected:
  // language defaults to "en", the column set most tests expect.
  std::vector<std::string> names(std::string_view query, std::string_view language = "en") const {
    std::vector<std::string> found;
    // As the results table shows them: each row made when it is asked for, last to first.
    const SearchRows rows(search, search->matches(query, language), std::string(language));
    // found is sized first so that each row's name can be stored at its own index while the rows
    // are read backwards.
    found.resize(rows.size());
    for (std::size_t row = rows.size(); row-- > 0;) found[row] = *rows[row].name();
    // The row count must equal the number of results searchTable returns for the same query and
    // language.
    EXPECT_EQ(found.size(), search->searchTable(query, language).size());
    return found;
  }
  std::shared_ptr<const WorldCitySearch> search =
      std::make_shared<WorldCitySearch>(location::WorldCityTable::fromText(kTable).value());
};

TEST_F(CitySearchTest, MatchesEnglishNamesInAnyCaseAndChineseNamesLiterally) {
  using Names = std::vector<std::string>;
  // The same place twice (name and coordinates equal) is one result.
  EXPECT_EQ(names("tok"), (Names{"Tokyo", "Tokat"}));
  // An upper-case query must return exactly the lower-case query's list.
  EXPECT_EQ(names("TOK"), names("tok"));
  // A country's name lists its cities in table order.
  EXPECT_EQ(names("japan"), (Names{"Tokyo", "Osaka"}));
  EXPECT_EQ(names("日本"), (Names{"Tokyo", "Osaka"}));
  EXPECT_EQ(names("北京"), (Names{"Beijing"}));
  // Unicode lower-casing: "ZÜR" finds Zürich.
  EXPECT_EQ(names("ZÜR"), (Names{"Zürich"}));
  EXPECT_TRUE(names("xyz").empty());
}

TEST_F(CitySearchTest, ResultsCarryTheLanguagesNamesAndAPlacemarkOfLocalityAndCountry) {
  // Under "zhcn" both name and placemark name come from cityZh; the locality keeps a trailing
  // comma and the country sits in administrativeArea, so parseAddress yields "东京,日本".
  auto zh = search->searchTable("tokyo", "zhcn");
  ASSERT_EQ(zh.size(), 1u);
  EXPECT_EQ(zh[0].name(), "东京");
  EXPECT_EQ(zh[0].placemark().name, "东京");
  EXPECT_EQ(zh[0].placemark().locality, "东京,");
  EXPECT_EQ(zh[0].placemark().administrativeArea, "日本");
  EXPECT_EQ(parseAddress(zh[0].placemark()), "东京,日本");
  EXPECT_DOUBLE_EQ(zh[0].placemark().coordinate.latitude, 35.6895);

  // A Chinese query still gives English names in "zhtw" and "en"; only "zhcn" selects the Chinese
  // columns.
  for (const char* language : {"zhtw", "en"}) {
    auto en = search->searchTable("东京", language);
    ASSERT_EQ(en.size(), 1u) << language;
    EXPECT_EQ(en[0].placemark().name, "Tokyo");
    EXPECT_EQ(parseAddress(en[0].placemark()), "Tokyo,Japan");
  }
  // Coordinates that do not read are 0.
  auto tokat = search->searchTable("tokat", "en");
  // Tokat's "not a number" latitude and empty longitude both read as 0.
  ASSERT_EQ(tokat.size(), 1u);
  EXPECT_EQ(tokat[0].placemark().coordinate, (location::LocationCoordinate2D{0, 0}));
}

// The length rule counts characters, not bytes: "东" and "é" take several UTF-8 bytes but are one
// character, so they do not search, while "to" and "东京" do.
TEST(CitySearchRules, TwoCharactersAsAPersonCountsThem) {
  struct Case {
    const char* text;
    bool searches;
  };
  for (const Case& c : {Case{"", false}, Case{"t", false}, Case{"to", true}, Case{"东", false},
                        Case{"东京", true}, Case{"é", false}}) {
    EXPECT_EQ(isWorldSearchQuery(c.text), c.searches) << c.text;
  }
}

// The number and street are joined by a space and followed by ", " before the locality; a space
// sits between locality and administrativeArea only when subAdministrativeArea is set, though that
// field itself never appears in the line.
TEST(CitySearchRules, AddressLine) {
  Placemark all;
  all.subThoroughfare = "12";
  all.thoroughfare = "Main St";
  all.locality = "Springfield";
  all.subAdministrativeArea = "Sangamon";
  all.administrativeArea = "IL";
  Placemark noSubArea = all;
  noSubArea.subAdministrativeArea.reset();
  Placemark cityAndState;
  cityAndState.locality = "Springfield";
  cityAndState.administrativeArea = "IL";
  Placemark streetOnly;
  streetOnly.thoroughfare = "Main St";
  struct Case {
    Placemark placemark;
    const char* line;
  };
  for (const Case& c :
       {Case{all, "12 Main St, Springfield IL"}, Case{noSubArea, "12 Main St, SpringfieldIL"},
        Case{cityAndState, "SpringfieldIL"}, Case{streetOnly, "Main St"}, Case{Placemark{}, ""}}) {
    // An empty placemark gives an empty line.
    EXPECT_EQ(parseAddress(c.placemark), c.line);
  }
}

}  // namespace
}  // namespace corvane::app
