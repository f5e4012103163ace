/*
 * Tests the phrase helpers. They map a service weather phrase to an icon name and to a
 * localization key, look up the key's translation and print the result, and turn full English
 * weekday names into short keys. An exact phrase row is tried before the keywords, the keywords
 * are tried in a fixed order, and "blank" is the result when nothing matches.
 */
#include "CorvaneShared/WeatherPhrases.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"

namespace corvane::shared {
namespace {

// One phrase with the icon name it must yield.
struct IconCase {
  std::string_view phrase;
  std::string_view icon;
};

// The exact rows are case-sensitive, and among the keywords the first to match wins. That is why
// "Heavy Thunderstorms" gets "031-storm" and not the exact row's "031-storm-1", and why "Drizzle"
// and "Sleet" get "blank".
TEST(WeatherPhrases, iconNameFromExactPhraseThenKeywordsInOrder) {
  const IconCase cases[] = {
      // Exact rows, one or more per icon.
      {"Sunny", "031-sun"},
      {"Partlysunny", "031-sun"},
      {"Sunny/Wind", "031-sunrise"},
      {"Fair", "031-rainbow"},
      {"Clear", "031-cloudy-1"},
      {"AM Clouds/PM Sun", "031-cloudy-1"},
      {"Partly Cloudy", "031-cloudy-2"},
      {"Smoke", "031-cloudy-2"},
      {"Fog", "031-cloud"},
      {"Light Drizzle", "031-rain"},
      {"AM Showers", "031-rain"},
      {"PM Showers", "031-rain"},
      {"PM Rain", "031-rain-1"},
      {"PM Showers/Wind", "031-rain-1"},
      {"Heavy Rain/Wind", "031-rain-1"},
      {"Rain/Thunder", "031-storm"},
      {"Thunderstorms", "031-storm-1"},
      {"Light Rain with Thunder", "031-storm-1"},
      {"Squalls", "031-tornado"},
      {"Chanceflurries", "031-snowy"},
      {"Sleat", "031-snowflake"},
      {"Chancesleat", "031-hailing"},
      // Exact rows are case-sensitive: lower case falls to the keyword "cloud".
      {"partly cloudy", "031-cloud"},
      // Keyword order decides mixed phrases.
      {"Light Rain Shower", "031-rain-1"},
      {"Rain Shower/Wind", "031-rain-1"},
      {"Heavy Thunderstorms", "031-storm"},
      {"Thunder", "031-storm"},
      {"Mostly Cloudy/Wind", "031-cloud"},
      {"Rain and Snow", "031-rain-1"},
      {"Snow and Sun", "031-sun"},
      {"Blowing Snow", "031-snowy"},
      {"Windy", "031-cloudy-1"},
      {"Sleat Pellets", "031-snowflake"},
      {"Hazy Skies", "031-cloud"},
      {"Clearing", "031-cloudy-1"},
      // Nothing matches.
      {"Drizzle", "blank"},
      {"Sleet", "blank"},
      {"", "blank"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.phrase));
    EXPECT_EQ(weatherIconName(c.phrase), c.icon);
  }
}

// Only the listed service spellings are rewritten, and lower-case "tstorms" passes through
// unchanged. Every other phrase comes back as it was.
TEST(WeatherPhrases, phraseKeysMapServiceSpellingsOnly) {
  EXPECT_EQ(weatherPhraseKey("Tstorms"), "Thunderstorms");
  EXPECT_EQ(weatherPhraseKey("Chance Tstorms"), "Chance Thunderstorms");
  EXPECT_EQ(weatherPhraseKey("Chancetstorms"), "Chance Thunderstorms");
  EXPECT_EQ(weatherPhraseKey("Partlysunny"), "Partly Sunny");
  EXPECT_EQ(weatherPhraseKey("Fog"), "Fog");
  EXPECT_EQ(weatherPhraseKey("tstorms"), "tstorms");
  EXPECT_EQ(weatherPhraseKey(""), "");
}

// Under zh-Hans, "Tstorms" is first turned into the key "Thunderstorms" and then translated. Each
// result is also printed as one console line.
TEST(WeatherPhrases, localizedPhraseLooksUpTheKeyAndPrintsOneLine) {
  foundation::Bundle::setPreferredLocalizationForTesting("zh-Hans");
  foundation::ConsoleCapture console;
  const std::string text = localizedWeatherPhrase("Tstorms");
  EXPECT_EQ(text, foundation::Bundle::main().localizedString("Thunderstorms"));
  EXPECT_NE(text, "Thunderstorms");  // the table translates it
  // A phrase without a translation comes back as itself.
  EXPECT_EQ(localizedWeatherPhrase("Volcanic Ash"), "Volcanic Ash");
  EXPECT_EQ(console.lines(), (std::vector<std::string>{text, "Volcanic Ash"}));
  // Clears the forced localization, so that later tests use the default.
  foundation::Bundle::setPreferredLocalizationForTesting(std::nullopt);
}

// Only a full, capitalized English name maps to its three-letter key. Lower case, abbreviations
// and empty text all give "".
TEST(WeatherPhrases, weekdayKeysNeedTheFullEnglishName) {
  EXPECT_EQ(weekdayKey("Monday"), "Mon");
  EXPECT_EQ(weekdayKey("Sunday"), "Sun");
  EXPECT_EQ(weekdayKey("monday"), "");
  EXPECT_EQ(weekdayKey("Mon"), "");
  EXPECT_EQ(weekdayKey(""), "");
}

}  // namespace
}  // namespace corvane::shared
