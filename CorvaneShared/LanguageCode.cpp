/*
 * Maps a localisation to a language code through one fixed table, and reads the main bundle's
 * first preferred localisation.
 */
#include "CorvaneShared/LanguageCode.h"

#include <array>

#include "CorvaneShared/WeatherPhrases.h"
#include "platform/foundation/Bundle.h"

namespace corvane::shared {
namespace {

// Rows are compared by exact text in this order.
constexpr auto kLanguageRows = std::to_array<PhraseRule>({
    {"en-US", "en"},
    {"en-CN", "en"},
    {"zh-Hans-CN", "zhcn"},
    {"zh-Hans", "zhcn"},
    {"zh-Hans-US", "zhcn"},
    {"zh-Hant", "zhtw"},
    {"zh-Hant-CN", "cn"},
    {"zh-TW", "cn"},
    {"zh-HK", "cn"},
});

}  // namespace

std::string_view languageCodeFor(std::string_view localization) {
  // "en" is the result when no row matches.
  return matchPhrase(localization, kLanguageRows, {}, "en");
}

std::string preferredLocalization() {
  const auto localizations = foundation::Bundle::main().preferredLocalizations();
  // An empty list gives "" instead of calling front() on it.
  return localizations.empty() ? std::string() : localizations.front();
}

}  // namespace corvane::shared
