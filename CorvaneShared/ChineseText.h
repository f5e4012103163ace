#pragma once

#include <string_view>

namespace corvane::shared {

// True when the UTF-8 text holds at least one scalar value in U+4E00...U+9FFF (the CJK
// Unified Ideographs block); the pixel fonts switch to the Chinese one for such text. An
// empty text holds none. Malformed bytes are skipped. Pure; any thread.
bool containsChinese(std::string_view utf8);

}  // namespace corvane::shared
