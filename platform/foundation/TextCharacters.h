#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::foundation {

// Characters of UTF-8 text as a person counts them: extended grapheme clusters, so that "東",
// "é" written as e and a combining accent, and a flag made of two regional indicators are one
// character each. Text that is not UTF-8 counts its bad bytes one character each. Pure; any
// thread.

// The number of characters.
std::size_t characterCount(std::string_view text);

// The text without its last character (what a backspace removes); "" stays "".
std::string droppingLastCharacter(std::string_view text);

// The text in lower case by Unicode's rules, independent of any language ("ÉCOLE" -> "école",
// "ΣΟΦΟΣ" -> "σοφος"); characters without case (Chinese) stay as they are.
std::string lowercased(std::string_view text);

}  // namespace corvane::foundation
