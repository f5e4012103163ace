#pragma once

#include <string>
#include <string_view>

namespace corvane::shared {

// The language code a deliverable derives from its preferred localisation. The comparison is
// exact text, so a variant the table does not list ("zh-Hant-TW", plain "en") reads as "en":
//
//   "en-US", "en-CN"                      -> "en"
//   "zh-Hans-CN", "zh-Hans", "zh-Hans-US" -> "zhcn"
//   "zh-Hant"                             -> "zhtw"
//   "zh-Hant-CN", "zh-TW", "zh-HK"        -> "cn"
//   anything else                         -> "en"
//
// The application adds rows of its own in front of this table. Pure; any thread.
std::string_view languageCodeFor(std::string_view localization);

// The first of the main bundle's preferred localisations ("" when there is none). Read anew
// on every call.
std::string preferredLocalization();

}  // namespace corvane::shared
