#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Result.h"

namespace corvane::security {

using Bytes = std::vector<std::uint8_t>;

// Base64 with the standard alphabet (A-Z a-z 0-9 + /) and "=" padding. Pure functions,
// thread-safe.

// Strict decoding: the text is a whole number of 4-character groups; "=" may only end the
// last group (one or two of them, as the length requires); every other character outside the
// alphabet, including spaces and line breaks, fails (ErrorKind::Parse). The empty text decodes
// to no bytes. Unused low bits of the last character are ignored.
foundation::Result<Bytes> base64DecodeStrict(std::string_view text);

// Lenient decoding, for configured text that may carry line breaks or quotes: every character
// that is neither in the alphabet nor "=" is dropped, then the rest is decoded strictly.
foundation::Result<Bytes> base64DecodeLenient(std::string_view text);

// Encoding with padding, on one line.
std::string base64Encode(std::span<const std::uint8_t> bytes);
std::string base64Encode(std::string_view bytes);

}  // namespace corvane::security
