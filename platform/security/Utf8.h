#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace corvane::security {

// Strict UTF-8 validation: well-formed sequences only (no overlong forms, no surrogates
// U+D800..U+DFFF, nothing above U+10FFFF, no stray continuation bytes, no truncated sequence).
// U+0000 is allowed. Pure, thread-safe.
bool isValidUtf8(std::string_view text);
bool isValidUtf8(std::span<const std::uint8_t> bytes);

}  // namespace corvane::security
