/*
 * Formats a double for a locale through ICU's number formatter, keeping one formatter per locale
 * id on each thread. An empty id is replaced by the current locale, and any ICU failure gives an
 * empty string.
 */
#include "platform/foundation/LocalizedNumber.h"

#include <unicode/numberformatter.h>

#include <map>
#include <memory>
#include <optional>

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/IcuSupport.h"

namespace corvane::foundation {

namespace {

// One formatter per locale and thread.
const icu::number::LocalizedNumberFormatter* formatterFor(const std::string& locale) {
  thread_local std::map<std::string, std::optional<icu::number::LocalizedNumberFormatter>> cache;
  auto found = cache.find(locale);
  if (found == cache.end()) {
    // Clearing the whole cache once it holds 16 locales bounds its size without tracking use;
    // later lookups rebuild what they need.
    if (cache.size() >= 16) cache.clear();
    found = cache
                .emplace(locale,
                         icu::number::NumberFormatter::withLocale(icusupport::makeLocale(locale))
                             .precision(icu::number::Precision::maxFraction(3)))
                .first;
  }
  return found->second ? &*found->second : nullptr;
}

}  // namespace

std::string localizedDecimal(double value, std::string_view localeId) {
  const std::string locale =
      localeId.empty() ? DateFormatter::currentLocaleIdentifier() : std::string(localeId);
  const auto* formatter = formatterFor(locale);
  if (!formatter) return {};
  UErrorCode status = U_ZERO_ERROR;
  // formatDouble and toString report through the same status, so the one check after both catches
  // a failure in either.
  const icu::UnicodeString text = formatter->formatDouble(value, status).toString(status);
  if (U_FAILURE(status)) return {};
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace corvane::foundation
