#pragma once

#include <string>
#include <string_view>
#include <vector>

// Matching names to what a person typed: Unicode case folding, Traditional to Simplified
// Chinese, words of a query, and how well a name matches. Pure functions; any thread.
namespace corvane::location::textmatch {

// Lower case by Unicode rules (the root locale's), so that "TOKYO", "Tokyo" and "tokyo" are
// one name and "ÅLESUND" meets "ålesund". ASCII text takes the short way.
std::string folded(std::string_view text);

// Traditional characters written as Simplified ones, as the index keeps its Chinese names, so
// that "東京" finds 东京. Text without Chinese comes back as it is.
std::string simplified(const std::string& text);

// Cuts folded text into words at white space and at commas (also the full-width and the
// ideographic enumeration comma).
std::vector<std::string> wordsOf(const std::string& text);

// How well a name matches: the lower the better.
enum class MatchClass { exact, prefix, wordStart, inside };

// Where a new word of a name starts (the line break counts: the search columns hold one name
// a line).
bool isWordBreak(char c);

MatchClass classify(std::string_view name, std::string_view needle);

}  // namespace corvane::location::textmatch
