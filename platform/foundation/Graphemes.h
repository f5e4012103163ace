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

// The first `count` characters of the text, bytes unchanged; the whole text when it has no
// more. Walks no further than it must, so a long text costs no more than its start.
std::string firstGraphemes(std::string_view utf8, std::size_t count);

// The text without its last character (what a backspace removes); "" stays "".
std::string droppingLastGrapheme(std::string_view utf8);

// The text in lower case by Unicode's rules, independent of any language ("ÉCOLE" -> "école",
// "ΣΟΦΟΣ" -> "σοφος"); characters without case (Chinese) stay as they are.
std::string lowercased(std::string_view utf8);

// The bytes as UTF-8 text: every byte that does not belong to a well-formed character
// (a stray continuation byte, a truncated sequence, an overlong form, a surrogate, a code point
// past U+10FFFF) becomes U+FFFD. Valid text comes back unchanged.
std::string replacingInvalidUtf8(std::string_view bytes);
// The same in place, which copies nothing when the text is well-formed already.
void mendUtf8(std::string& bytes);

}  // namespace corvane::foundation
