#pragma once

#include <span>
#include <string>
#include <string_view>

namespace corvane::shared {

// The service describes conditions with short English phrases ("Partly Cloudy", "Tstorms").
// These tables turn a phrase into what a deliverable shows. Pure and stateless; any thread.

// One row of an exact-phrase table: the phrase, compared case-sensitively, and its result.
struct PhraseRule {
  std::string_view phrase;
  std::string_view result;
};

// One row of a keyword table: a lower-case keyword looked for inside the lower-cased phrase.
struct KeywordRule {
  std::string_view keyword;
  std::string_view result;
};

// The shape every phrase table of the deliverables shares: the first exact row that lists
// the phrase wins; otherwise the first keyword (in table order) contained in the lower-cased
// phrase; otherwise `fallback`. Lower-casing touches ASCII letters only.
std::string_view matchPhrase(std::string_view phrase, std::span<const PhraseRule> exact,
                             std::span<const KeywordRule> keywords, std::string_view fallback);

// The name of the bundle's weather icon for a phrase ("031-sun", ...); "blank" when nothing
// matches. Never empty.
std::string_view weatherIconName(std::string_view phrase);

// The exact rows of that icon table (59 phrases), for a deliverable that keeps the rows and
// orders its keywords its own way.
std::span<const PhraseRule> weatherIconPhrases();

// The localisation key of a phrase: the service's run-together and abbreviated spellings
// ("Chancerain", "Tstorms") map to their canonical key, every other phrase is its own key.
std::string_view weatherPhraseKey(std::string_view phrase);

// The key of the main bundle's table looked up, translated (a key without a translation
// gives itself). Prints the result as one console line on every call.
std::string localizedWeatherPhrase(std::string_view phrase);

// The localisation key of an English weekday ("Monday" -> "Mon", ..., "Sunday" -> "Sun");
// "" for anything else (the comparison is exact).
std::string_view weekdayKey(std::string_view englishWeekday);

}  // namespace corvane::shared
