/*
 * Checks PlaceIndex, the searchable table of places that fromText builds from the tab-separated
 * text form, here loaded from the shared fixture in SetUp and, in the last test, from the bundled
 * index. Reading faults must be Parse errors that name the line where reading stopped. Search
 * ranks matches by how the query meets a name, with larger places first. It treats trailing words
 * as an area or country filter, honours an optional region and reports each result's placemark in
 * the chosen PlaceLanguage. placeLanguageFor maps a localisation identifier onto one of the three
 * languages.
 */
#include "platform/location/PlaceIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/location/PlaceFixture.h"

namespace corvane::location {
namespace {

// Turns results into their display names, writing "?" for an item with no name, so expected
// results read as plain string lists.
std::vector<std::string> names(const std::vector<MapItem>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(item.name().value_or("?"));
  return out;
}

class PlaceIndexTest : public ::testing::Test {
 protected:
  // Loads the fixture afresh for each test; a failed ASSERT here ends the test before its body
  // runs.
  void SetUp() override {
    auto loaded = PlaceIndex::fromText(fixtures::kPlaceFixture);
    ASSERT_TRUE(loaded) << loaded.error().message;
    index = *loaded;
  }
  // Defaults to a search over the whole globe with English names.
  std::vector<std::string> find(std::string_view query,
                                std::optional<CoordinateRegion> region = std::nullopt,
                                PlaceLanguage language = PlaceLanguage::english) const {
    return names(index->search(query, region, language));
  }
  std::shared_ptr<const PlaceIndex> index;
};

// Each fault case changes one thing in a minimal text, and the message must contain the 1-based
// line where reading stopped.
TEST_F(PlaceIndexTest, readsEveryPlaceAndNamesTheLineOfAFault) {
  EXPECT_EQ(index->size(), 14u);
  // head fills the first five lines and announces one place, so the next line must be that place
  // and anything after it is surplus.
  const std::string head = "countries 1\nJP\tJapan\t日本\nareas 1\nTokyo\t\nplaces 1\n";
  struct Case {
    std::string text;
    const char* message;
  };
  // A place needs nine fields, or ten with a Traditional name. Eight fields, or eleven from a
  // trailing tab, are refused, and an empty English name gets the same message. Coordinates are
  // ten-thousandths of a degree (the fixture's 356773 is 35.6773), so 900001 lies past the pole.
  // Country and area indices must fall inside the one-entry tables, with -1 marking none.
  const Case cases[] = {
      {"", "line 1: expected \"countries N\""},
      {"countries 1\nJPN\tJapan\t日本\n", "line 2: expected \"<code>"},
      {"countries 0\nplaces 0\n", "line 2: expected \"areas N\""},
      {head + "1\t2\tT\t0\t0\t0\t-1\tTokyo\n", "line 6: expected a place of nine or ten fields"},
      {head + "1\t2\tT\t0\t0\t0\t-1\tTokyo\t东京\t東京\t\n",
       "line 6: expected a place of nine or ten fields"},
      {head + "1\t2\tX\t0\t0\t0\t-1\tTokyo\t\n", "line 6: unknown kind of place"},
      {head + "900001\t2\tT\t0\t0\t0\t-1\tTokyo\t\n", "line 6: coordinate out of range"},
      {head + "1\t2\tT\t0\t1\t0\t-1\tTokyo\t\n", "line 6: country or area index out of range"},
      {head + "1\t2\tT\t0\t0\t1\t-1\tTokyo\t\n", "line 6: country or area index out of range"},
      {head + "1\t2\tT\t0\t0\t0\t-1\t\t\n", "line 6: expected a place of nine or ten fields"},
      {head + "1\t2\tT\t0\t0\t0\t-1\tTokyo\t\nmore\n", "line 7: unexpected text after"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto loaded = PlaceIndex::fromText(c.text);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().kind, foundation::ErrorKind::Parse);
    EXPECT_NE(loaded.error().message.find(c.message), std::string::npos) << loaded.error().message;
  }
  // The same head with one well-formed place loads, so each failure above comes from its single
  // change.
  EXPECT_TRUE(PlaceIndex::fromText(head + "1\t2\tT\t0\t0\t0\t-1\tTokyo\t\n"));
}

TEST_F(PlaceIndexTest, ranksExactThenPrefixThenWordStartThenInsideAndLargerPlacesFirst) {
  // Tokyo and Tokorozawa start with the query and come first, Tokyo ahead as the larger (8,336,599
  // against 340,000). Nishi-Tokyo matches at a word start and Atoka only inside a word.
  EXPECT_EQ(find("tok"), (std::vector<std::string>{"Tokyo", "Tokorozawa", "Nishi-Tokyo", "Atoka"}));
  EXPECT_EQ(find("tokyo"), (std::vector<std::string>{"Tokyo", "Nishi-Tokyo"}));
  // One Latin letter counts only at the start of a name or word; a Chinese one anywhere.
  EXPECT_EQ(find("a"), (std::vector<std::string>{"Atoka"}));
  // Atoka, Hatsudai, Montmartre and the three points hold a t only inside a word, so they are left
  // out.
  EXPECT_EQ(find("t"), (std::vector<std::string>{"Tokyo", "Tokorozawa", "Nishi-Tokyo"}));
  EXPECT_EQ(find("京"), (std::vector<std::string>{"Tokyo"}));
  // Both Parises match exactly; the French one, larger at 2,138,551 against 24,171, ranks first.
  EXPECT_EQ(find("paris"), (std::vector<std::string>{"Paris", "Paris"}));
  EXPECT_EQ(
      index->search("paris", std::nullopt, PlaceLanguage::english)[0].placemark().isoCountryCode,
      "FR");
}

TEST_F(PlaceIndexTest, foldsCaseByUnicodeRulesAndMatchesChineseAsWritten) {
  struct Case {
    const char* query;
    PlaceLanguage language;
    std::vector<std::string> found;
  };
  // Folding covers non-ASCII capitals such as Å, and surrounding spaces are trimmed. A Chinese
  // query matches whatever the result language, so 初台 finds Hatsudai named in English.
  const Case cases[] = {
      {"TOK", PlaceLanguage::english, {"Tokyo", "Tokorozawa", "Nishi-Tokyo", "Atoka"}},
      {"ÅLESUND", PlaceLanguage::english, {"Ålesund"}},
      {"  Hatsudai  ", PlaceLanguage::english, {"Hatsudai"}},
      {"初台", PlaceLanguage::english, {"Hatsudai"}},
      {"巴黎", PlaceLanguage::chinese, {"巴黎"}},
      {"东", PlaceLanguage::chinese, {"东京"}},
      {"montmartre", PlaceLanguage::chinese, {"Montmartre"}},  // no Chinese name: English
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(find(c.query, std::nullopt, c.language), c.found);
  }
}

TEST_F(PlaceIndexTest, wordsLeftOverFromTheNameMustNameTheAreaOrCountry) {
  struct Case {
    const char* query;
    std::vector<std::string> countries;
  };
  // Words beyond the name must name the place's area, sub-area or country, in English or Chinese,
  // by code (us) or by prefix (ile for Ile-de-France). Separators may be spaces, a comma or the
  // full-width comma. Tokyo's only area is Tokyo, so shibuya filters it out, while Hatsudai's
  // sub-area Shibuya-ku lets it through.
  const Case cases[] = {
      {"paris france", {"FR"}}, {"Paris, Texas", {"US"}},     {"paris，美国", {"US"}},
      {"paris us", {"US"}},     {"paris ile", {"FR"}},        {"paris japan", {}},
      {"tokyo shibuya", {}},    {"hatsudai shibuya", {"JP"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    std::vector<std::string> countries;
    for (const auto& item : index->search(c.query, std::nullopt, PlaceLanguage::english)) {
      countries.push_back(item.placemark().isoCountryCode.value_or("?"));
    }
    EXPECT_EQ(countries, c.countries);
  }
}

TEST_F(PlaceIndexTest, findsOnlyPlacesInsideTheRegionAcrossTheDateLineToo) {
  // A region is a centre plus full spans in degrees. This one runs from 32.66 to 34.66 north and
  // 96.55 to 94.55 west and takes in only the Texas Paris.
  const CoordinateRegion texas{{33.66, -95.55}, {2, 2}};
  EXPECT_EQ(find("paris", texas), (std::vector<std::string>{"Paris"}));
  EXPECT_EQ(index->search("paris", texas, PlaceLanguage::english)[0].placemark().isoCountryCode,
            "US");
  // Centred on 180 with a span of 1, the region runs from 179.5 east across the meridian to 179.5
  // west, which holds Eastpoint at 179.9 and Westpoint at -179.5 on its edge.
  EXPECT_EQ(find("point", CoordinateRegion{{0, 180}, {1, 1}}),
            (std::vector<std::string>{"Eastpoint", "Westpoint"}));
  // Shifted half a degree west, the region ends at the meridian, leaving Westpoint out.
  EXPECT_EQ(find("point", CoordinateRegion{{0, 179.5}, {1, 1}}),
            (std::vector<std::string>{"Eastpoint"}));
  // A span of 180 by 360 covers the globe, so all three points are found, Northpoint included.
  EXPECT_EQ(find("point", CoordinateRegion{{0, 0}, {180, 360}}).size(), 3u);
  EXPECT_TRUE(find("tokyo", CoordinateRegion{{48.85, 2.35}, {2, 2}}).empty());
}

TEST_F(PlaceIndexTest, aResultCarriesItsPlaceAndTheCityItBelongsTo) {
  auto items = index->search("hatsudai", std::nullopt, PlaceLanguage::chinese);
  ASSERT_EQ(items.size(), 1u);
  const Placemark& place = items[0].placemark();
  EXPECT_EQ(place.name, "初台");
  EXPECT_EQ(place.locality, "东京");
  EXPECT_EQ(place.subAdministrativeArea, "Shibuya-ku");
  EXPECT_EQ(place.administrativeArea, "东京都");
  EXPECT_EQ(place.country, "日本");
  // description joins the set fields with commas, then appends the coordinate, signed and to five
  // decimals, after an @.
  EXPECT_EQ(place.description(), "初台, 东京, Shibuya-ku, 东京都, 日本 @ <+35.67730,+139.68590>");
  EXPECT_NEAR(place.coordinate.latitude, 35.6773, 1e-5);
  EXPECT_NEAR(place.coordinate.longitude, 139.6859, 1e-5);
}

TEST_F(PlaceIndexTest, traditionalChineseTakesTheTraditionalFormWhereThereIsOne) {
  // Hatsudai's and Japan's names are the same in both scripts; Tokyo's differ.
  auto placemark = index->placemarkAt({35.6773, 139.6859}, PlaceLanguage::traditionalChinese);
  ASSERT_TRUE(placemark);
  EXPECT_EQ(placemark->description(),
            "初台, 東京, Shibuya-ku, 東京都, 日本 @ <+35.67730,+139.68590>");
  // Searches match the Simplified names, written either way, and answer in Traditional.
  const std::pair<const char*, std::vector<std::string>> searches[] = {
      {"东京", {"東京"}}, {"東京", {"東京"}}, {"tokyo", {"東京", "Nishi-Tokyo"}}};
  for (const auto& [query, found] : searches) {
    SCOPED_TRACE(query);
    EXPECT_EQ(find(query, std::nullopt, PlaceLanguage::traditionalChinese), found);
  }
  // A Simplified request keeps the Simplified name even where a Traditional form exists.
  EXPECT_EQ(find("三鹰", std::nullopt, PlaceLanguage::chinese), std::vector<std::string>{"三鹰"});
  const auto paris = index->search("paris", std::nullopt, PlaceLanguage::traditionalChinese);
  ASSERT_EQ(paris.size(), 2u);
  EXPECT_EQ(paris[0].placemark().country, "法國");
  EXPECT_EQ(paris[1].placemark().country, "美国");  // no Traditional form given
}

// A script tag outweighs a region, so zh-Hans-HK stays Simplified. The Hong Kong and Taiwan
// regions give Traditional without one, and underscores and the short zhcn and zhtw forms are read
// too. A non-Chinese localisation gives English.
TEST(PlaceLanguage, followsTheTablesThatServeTheLocalisation) {
  struct Case {
    const char* localization;
    PlaceLanguage language;
  };
  const Case cases[] = {
      {"en", PlaceLanguage::english},
      {"fr-FR", PlaceLanguage::english},
      {"zh-Hans", PlaceLanguage::chinese},
      {"zhcn", PlaceLanguage::chinese},
      {"zh-Hans-HK", PlaceLanguage::chinese},
      {"zh-Hant", PlaceLanguage::traditionalChinese},
      {"zh-Hant-TW", PlaceLanguage::traditionalChinese},
      {"zh_TW", PlaceLanguage::traditionalChinese},
      {"zh-HK", PlaceLanguage::traditionalChinese},
      {"zhtw", PlaceLanguage::traditionalChinese},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.localization);
    EXPECT_EQ(placeLanguageFor(c.localization), c.language);
  }
}

TEST_F(PlaceIndexTest, anEmptyQueryFindsNothing) {
  // Spaces and commas alone leave no words, so they match nothing rather than everything.
  for (const char* query : {"", "   ", ", ,"}) {
    SCOPED_TRACE(query);
    EXPECT_TRUE(find(query).empty());
  }
}

TEST(PlaceIndexBundled, coversEveryCountryAndCapsTheResults) {
  const auto& shared = PlaceIndex::shared();
  ASSERT_TRUE(shared) << shared.error().message;
  EXPECT_GT((*shared)->size(), 50'000u);
  // The bundled index is large enough that the one-letter query "a" fills the result cap exactly,
  // so search stops at kMaxResults.
  EXPECT_EQ((*shared)->search("a", std::nullopt, PlaceLanguage::english).size(),
            PlaceIndex::kMaxResults);
  // Each name, one of them in Traditional script, must be found with Chinese as the result
  // language.
  for (const char* query : {"北京", "香港", "台北", "澳门", "東京"}) {
    SCOPED_TRACE(query);
    EXPECT_FALSE((*shared)->search(query, std::nullopt, PlaceLanguage::chinese).empty());
  }
  // The generated names in Traditional characters: converted, or a place's own where that
  // is the local script.
  for (const auto& [query, name] :
       {std::pair{"东京", "東京"}, {"台北", "臺北"}, {"广州", "廣州"}}) {
    SCOPED_TRACE(query);
    const auto found = (*shared)->search(query, std::nullopt, PlaceLanguage::traditionalChinese);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].name(), name);
  }
}

}  // namespace
}  // namespace corvane::location
