#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::foundation {

// User-perceived characters of UTF-8 text: the extended grapheme clusters of Unicode text
// segmentation, so a letter with its combining marks, a flag or an emoji joined by ZWJ counts
// as one. Malformed bytes count one character each. Pure; any thread.

std::size_t graphemeCount(std::string_view utf8);

// The last `count` characters of the text, bytes unchanged; the whole text when it has no more.
std::string lastGraphemes(std::string_view utf8, std::size_t count);

// The text without its last character (what a backspace removes); "" stays "".
std::string droppingLastGrapheme(std::string_view utf8);

// The text in lower case by Unicode's rules, independent of any language ("ÉCOLE" -> "école",
// "ΣΟΦΟΣ" -> "σοφος"); characters without case (Chinese) stay as they are.
std::string lowercased(std::string_view utf8);

}  // namespace corvane::foundation
