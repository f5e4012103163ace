/*
 * Maps the service's English condition phrases to icon names, localisation keys and weekday keys,
 * all through one lookup, matchPhrase. Each public function hands matchPhrase its own constant
 * table of exact rows, an optional keyword table and a fallback. The tables are compile-time
 * arrays and nothing is written after start-up, so calls can run on any thread. Only
 * localizedWeatherPhrase reaches outside: it reads the main bundle's translation table and writes
 * to the console.
 */
#include "CorvaneShared/WeatherPhrases.h"

#include <array>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Console.h"

namespace corvane::shared {
namespace {

// The icon returned when neither an exact row nor a keyword matches, so weatherIconName has no
// empty result.
constexpr std::string_view kBlank = "blank";
// The icon shared by scattered storms and the "thunder" keyword.
constexpr std::string_view kScatteredStorm = "031-storm";

// Exact rows are compared case-sensitively, so spaced and run-together spellings ("Mostly Sunny",
// "Mostlysunny") each need their own row; the first equal row wins.
constexpr auto kIconPhrases = std::to_array<PhraseRule>({
    {"Sunny", "031-sun"},
    {"Mostly Sunny", "031-sun"},
    {"Mostlysunny", "031-sun"},
    {"Partly Sunny", "031-sun"},
    {"Partlysunny", "031-sun"},
    {"Sunny/Wind", "031-sunrise"},
    {"Fair", "031-rainbow"},
    {"Clear", "031-cloudy-1"},
    {"Mostly Clear", "031-cloudy-1"},
    {"Clear/Wind", "031-cloudy-1"},
    {"Fair/Wind", "031-cloudy-1"},
    {"AM Clouds/PM Sun", "031-cloudy-1"},
    {"Mostly Cloudy", "031-cloudy-2"},
    {"Mostlycloudy", "031-cloudy-2"},
    {"Partly Cloudy", "031-cloudy-2"},
    {"Partlycloudy", "031-cloudy-2"},
    {"Partly Cloudy/Wind", "031-cloudy-2"},
    {"Smoke", "031-cloudy-2"},
    {"Cloudy", "031-cloud"},
    {"Hazy", "031-cloud"},
    {"Haze", "031-cloud"},
    {"Fog", "031-cloud"},
    {"Rain", "031-rain"},
    {"Light Rain", "031-rain"},
    {"Showers", "031-rain"},
    {"Light Drizzle", "031-rain"},
    {"AM Showers", "031-rain"},
    {"PM Showers", "031-rain"},
    {"Chance Rain", "031-rain-1"},
    {"Chancerain", "031-rain-1"},
    {"AM Rain", "031-rain-1"},
    {"Showers Early", "031-rain-1"},
    {"Showers Late", "031-rain-1"},
    {"Rain/Wind", "031-rain-1"},
    {"Heavy Rain/Wind", "031-rain-1"},
    {"PM Rain", "031-rain-1"},
    {"PM Showers/Wind", "031-rain-1"},
    {"Scattered Thunderstorms", kScatteredStorm},
    {"Isolated Thunderstorms", kScatteredStorm},
    {"Thunderstorms Late", kScatteredStorm},
    {"Rain/Thunder", kScatteredStorm},
    {"Thunderstorms", "031-storm-1"},
    {"Tstorms", "031-storm-1"},
    {"Chance Thunderstorms", "031-storm-1"},
    {"Chance Tstorms", "031-storm-1"},
    {"Chancetstorms", "031-storm-1"},
    {"AM Thunderstorms", "031-storm-1"},
    {"PM Thunderstorms", "031-storm-1"},
    {"Light Rain with Thunder", "031-storm-1"},
    {"Squalls", "031-tornado"},
    {"Snow", "031-snowy"},
    {"Chance Snow", "031-snowy"},
    {"Chancesnow", "031-snowy"},
    {"Flurries", "031-snowy"},
    {"Chance Flurries", "031-snowy"},
    {"Chanceflurries", "031-snowy"},
    // "Sleat" is the service's own spelling; "Sleet" deliberately matches nothing.
    {"Sleat", "031-snowflake"},
    {"Chance Sleat", "031-hailing"},
    {"Chancesleat", "031-hailing"},
});
// Keeps the row count in step with the 59 promised by weatherIconPhrases' declaration; adding or
// removing a row means changing both.
static_assert(kIconPhrases.size() == 59);

// Order matters: a phrase with both rain and snow is rain, one with snow and sun is sun.
constexpr auto kIconKeywords = std::to_array<KeywordRule>({
    {"shower", "031-rain-1"},
    {"thunder", kScatteredStorm},
    {"rain", "031-rain-1"},
    {"cloud", "031-cloud"},
    {"sun", "031-sun"},
    {"snow", "031-snowy"},
    {"wind", "031-cloudy-1"},
    {"sleat", "031-snowflake"},
    {"flurries", "031-snowy"},
    {"hazy", "031-cloud"},
    {"clear", "031-cloudy-1"},
});

// Only the spellings that differ from their key are listed. With no keyword rows, any other phrase
// comes back unchanged: "Chance Tstorms" gives "Chance Thunderstorms", "Sunny" gives "Sunny".
constexpr auto kPhraseKeys = std::to_array<PhraseRule>({
    {"Chanceflurries", "Chance Flurries"},
    {"Chancerain", "Chance Rain"},
    {"Chancesleat", "Chance Sleat"},
    {"Chancesnow", "Chance Snow"},
    {"Chancetstorms", "Chance Thunderstorms"},
    {"Chance Tstorms", "Chance Thunderstorms"},
    {"Mostlycloudy", "Mostly Cloudy"},
    {"Mostlysunny", "Mostly Sunny"},
    {"Partlycloudy", "Partly Cloudy"},
    {"Partlysunny", "Partly Sunny"},
    {"Tstorms", "Thunderstorms"},
});

// An exact match only, so "monday" or "Mon" finds no row and gives "".
constexpr auto kWeekdays = std::to_array<PhraseRule>({
    {"Monday", "Mon"},
    {"Tuesday", "Tue"},
    {"Wednesday", "Wed"},
    {"Thursday", "Thu"},
    {"Friday", "Fri"},
    {"Saturday", "Sat"},
    {"Sunday", "Sun"},
});

// Lower-cases A to Z only. The bytes of multi-byte UTF-8 characters lie outside that range and are
// kept as they are, so keyword rows must be written in lower case to match.
std::string asciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

std::string_view matchPhrase(std::string_view phrase, std::span<const PhraseRule> exact,
                             std::span<const KeywordRule> keywords, std::string_view fallback) {
  // Exact rows are tried before any keyword, so a listed phrase never reaches the keywords.
  // "Sunny/Wind" gives "031-sunrise", although the "sun" and "wind" keywords would also match it.
  for (const PhraseRule& rule : exact) {
    if (rule.phrase == phrase) return rule.result;
  }
  // The keyword pass searches a lower-cased copy. "Heavy Showers" has no exact row, becomes "heavy
  // showers" and hits "shower" first, giving "031-rain-1".
  const std::string lower = asciiLower(phrase);
  for (const KeywordRule& rule : keywords) {
    if (lower.find(rule.keyword) != std::string::npos) return rule.result;
  }
  // Returned as given. When the fallback is the phrase itself, the result views the caller's text.
  return fallback;
}

std::string_view weatherIconName(std::string_view phrase) {
  // Example: "Rain and Snow" has no exact row. Its lower-cased form contains both "rain" and
  // "snow", and "rain" comes first in the keyword table, so the result is "031-rain-1".
  return matchPhrase(phrase, kIconPhrases, kIconKeywords, kBlank);
}

std::span<const PhraseRule> weatherIconPhrases() {
  // A view of the static table, valid for the whole run.
  return kIconPhrases;
}

std::string_view weatherPhraseKey(std::string_view phrase) {
  // No keyword rows, and the phrase itself as fallback. Unless a row matches, the result views the
  // caller's phrase, so the phrase must outlive any use of the key.
  return matchPhrase(phrase, kPhraseKeys, {}, phrase);
}

std::string localizedWeatherPhrase(std::string_view phrase) {
  std::string text = foundation::Bundle::main().localizedString(weatherPhraseKey(phrase));
  foundation::Console::print(text);
  return text;
}

std::string_view weekdayKey(std::string_view englishWeekday) {
  // An empty result means the text is no English weekday name.
  return matchPhrase(englishWeekday, kWeekdays, {}, "");
}

}  // namespace corvane::shared
