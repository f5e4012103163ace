#pragma once

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <string>
#include <string_view>

// ICU helpers for the foundation's own sources; nothing outside platform/foundation includes
// this header.
namespace corvane::foundation::icusupport {

inline icu::UnicodeString unicode(std::string_view text) {
  return icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// Accepts both POSIX names ("zh_CN") and language tags ("zh-Hans-US").
inline icu::Locale makeLocale(const std::string& id) {
  if (id.find('-') != std::string::npos && id.find('_') == std::string::npos) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale tagged = icu::Locale::forLanguageTag(id, status);
    if (U_SUCCESS(status) && !tagged.isBogus()) return tagged;
  }
  return icu::Locale::createFromName(id.c_str());
}

}  // namespace corvane::foundation::icusupport
