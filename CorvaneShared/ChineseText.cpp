#include "CorvaneShared/ChineseText.h"

namespace corvane::shared {

bool containsChinese(std::string_view utf8) {
  // Every scalar of the block is encoded in three bytes: E4 B8 80 (U+4E00) to E9 BF BF
  // (U+9FFF). Decoding only three-byte sequences is therefore enough, and a malformed
  // sequence is never mistaken for one.
  for (std::size_t i = 0; i + 2 < utf8.size(); ++i) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if ((lead & 0xF0) != 0xE0) continue;
    const auto second = static_cast<unsigned char>(utf8[i + 1]);
    const auto third = static_cast<unsigned char>(utf8[i + 2]);
    if ((second & 0xC0) != 0x80 || (third & 0xC0) != 0x80) continue;
    const unsigned scalar = ((lead & 0x0Fu) << 12) | ((second & 0x3Fu) << 6) | (third & 0x3Fu);
    if (scalar >= 0x4E00 && scalar <= 0x9FFF) return true;
    i += 2;
  }
  return false;
}

}  // namespace corvane::shared
