/*
 * Checks how the widget turns a weather phrase into a picture name and how it reads a coordinate
 * text. weatherIconName first looks for an exact, case-sensitive phrase in a fixed table. Failing
 * that, it searches for keywords in a set order, and otherwise gives "blank". decimalNumber gives
 * a number only when the whole text is one finite decimal number.
 */
#include <gtest/gtest.h>

#include <map>

#include "CorvaneWidget/PublicFunction.h"

namespace corvane::today {
namespace {

TEST(TodayPublicFunctionTest, everyExactPhraseHasItsPicture) {
  // One picture can answer many phrases, and both run-together spellings such as "Chancerain" and
  // spaced ones such as "Chance Rain" are listed.
  const std::map<std::string, std::vector<std::string>> table = {
      {"031-snowy",
       {"Chanceflurries", "Chance Flurries", "Chancesnow", "Chance Snow", "Flurries", "Snow"}},
      {"031-rain-1",
       {"Chancerain", "Chance Rain", "AM Rain", "PM Rain", "Showers Late", "PM Showers/Wind",
        "Showers Early", "Heavy Rain/Wind", "Rain/Wind"}},
      {"031-hailing", {"Chancesleat", "Chance Sleat"}},
      {"031-storm-1",
       {"Chancetstorms", "Chance Tstorms", "Chance Thunderstorms", "Tstorms", "Thunderstorms",
        "AM Thunderstorms", "PM Thunderstorms", "Light Rain with Thunder"}},
      {"031-cloudy-1", {"Clear", "Mostly Clear", "Clear/Wind", "AM Clouds/PM Sun", "Fair/Wind"}},
      {"031-cloud", {"Cloudy", "Hazy", "Haze", "Fog"}},
      {"031-cloudy-2",
       {"Mostlycloudy", "Mostly Cloudy", "Partlycloudy", "Partly Cloudy", "Partly Cloudy/Wind",
        "Smoke"}},
      {"031-sun", {"Mostlysunny", "Mostly Sunny", "Partlysunny", "Partly Sunny", "Sunny"}},
      {"031-rain", {"Rain", "Light Rain", "Showers", "AM Showers", "PM Showers", "Light Drizzle"}},
      {"031-snowflake", {"Sleat"}},
      {"031-storm",
       {"Scattered Thunderstorms", "Isolated Thunderstorms", "Thunderstorms Late", "Rain/Thunder"}},
      {"031-rainbow", {"Fair"}},
      {"031-sunrise", {"Sunny/Wind"}},
      {"031-tornado", {"Squalls"}},
  };
  std::size_t phrases = 0;
  for (const auto& [picture, list] : table) {
    for (const auto& phrase : list) {
      SCOPED_TRACE(phrase);
      EXPECT_EQ(PublicFunction::weatherIconName(phrase), picture);
      ++phrases;
    }
  }
  // A std::map built from an initializer list keeps only the first of two equal keys, so counting
  // all 59 phrases catches a phrase list lost that way.
  EXPECT_EQ(phrases, 59u);
}

// When no exact phrase matches, the first keyword found wins, in a fixed order the pairs pin down:
// cloud before thunder, rain before thunder, snow before wind. Keyword matching ignores case, as
// "partly cloudy" shows.
TEST(TodayPublicFunctionTest, otherPhrasesGoByKeywordInTheWidgetsOrder) {
  const std::pair<const char*, const char*> cases[] = {
      {"Scattered Showers", "031-rain-1"},   // "showers"
      {"Light Shower", "blank"},             // "shower" alone is no keyword here
      {"partly cloudy", "031-cloud"},        // not exact: case counts
      {"Cloudy with Thunder", "031-cloud"},  // cloud before thunder
      {"Rain and Thunder", "031-rain-1"},    // rain before thunder
      {"Thunder", "031-storm"},
      {"Blowing Snow and Wind", "031-snowy"},
      {"Windy", "031-cloudy-1"},
      {"Sleet", "blank"},
      {"Patchy Hazy", "031-cloud"},
      {"Clearing", "031-cloudy-1"},
      {"", "blank"},
  };
  for (const auto& [phrase, picture] : cases) {
    SCOPED_TRACE(phrase);
    EXPECT_EQ(PublicFunction::weatherIconName(phrase), picture);
  }
}

TEST(TodayPublicFunctionTest, coordinatesReadAsWholeFiniteNumbers) {
  EXPECT_EQ(PublicFunction::decimalNumber("31.2"), 31.2);
  EXPECT_EQ(PublicFunction::decimalNumber("-0.5"), -0.5);
  EXPECT_EQ(PublicFunction::decimalNumber("1e2"), 100.0);
  // Leading or trailing spaces, a comma for the point, a second point, nan and inf are all
  // refused, so only a whole finite number passes.
  for (const char* bad : {"", " 1", "1 ", "abc", "1.2.3", "nan", "inf", "1,5"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(PublicFunction::decimalNumber(bad));
  }
}

}  // namespace
}  // namespace corvane::today
