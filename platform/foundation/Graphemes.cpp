#include "platform/foundation/Graphemes.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace corvane::foundation {
namespace {

// The byte offsets of the character boundaries of the text, 0 included, up to the end of
// character `most` or of the text. ICU walks the UTF-8 bytes in place, so its indexes are byte
// offsets, and it reads no further than it is asked to.
std::vector<std::size_t> boundaries(std::string_view utf8,
                                    std::size_t most = std::numeric_limits<std::size_t>::max()) {
  std::vector<std::size_t> offsets{0};
  if (utf8.empty()) return offsets;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UText, decltype(&utext_close)> text(
      utext_openUTF8(nullptr, utf8.data(), static_cast<int64_t>(utf8.size()), &status),
      &utext_close);
  std::unique_ptr<icu::BreakIterator> characters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || !text || !characters) {
    // Without ICU's rules, every byte is a character of its own (never happens with the
    // library's data installed).
    for (std::size_t i = 1; i <= std::min(utf8.size(), most); ++i) offsets.push_back(i);
    return offsets;
  }
  characters->setText(text.get(), status);
  for (int32_t at = characters->next(); at != icu::BreakIterator::DONE && offsets.size() <= most;
       at = characters->next()) {
    offsets.push_back(static_cast<std::size_t>(at));
  }
  return offsets;
}

}  // namespace

std::size_t graphemeCount(std::string_view utf8) {
  return boundaries(utf8).size() - 1;
}

std::string lastGraphemes(std::string_view utf8, std::size_t count) {
  const std::vector<std::size_t> offsets = boundaries(utf8);
  const std::size_t characters = offsets.size() - 1;
  if (count >= characters) return std::string(utf8);
  return std::string(utf8.substr(offsets[characters - count]));
}

std::string firstGraphemes(std::string_view utf8, std::size_t count) {
  return std::string(utf8.substr(0, boundaries(utf8, count).back()));
}

std::string droppingLastGrapheme(std::string_view utf8) {
  const std::vector<std::size_t> offsets = boundaries(utf8);
  if (offsets.size() < 2) return {};
  return std::string(utf8.substr(0, offsets[offsets.size() - 2]));
}

std::string lowercased(std::string_view utf8) {
  const bool ascii = std::all_of(utf8.begin(), utf8.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    std::string lower(utf8);
    for (char& c : lower) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
  }
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::string lower;
  unicode.toUTF8String(lower);
  return lower;
}

namespace {

// How many bytes from `i` on are well-formed UTF-8: up to the first that is not, or the end.
std::size_t wellFormedRun(std::string_view bytes, std::size_t i) {
  const std::size_t start = i;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      // A run of ASCII, found eight bytes at a time: most stored text is.
      ++i;
      for (std::uint64_t word = 0; i + 8 <= bytes.size(); i += 8) {
        std::memcpy(&word, bytes.data() + i, sizeof word);
        if ((word & 0x8080808080808080ULL) != 0) break;
      }
      while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
      continue;
    }
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || i + length > bytes.size()) break;
    // The second byte's range shuts out overlong forms, surrogates and code points past
    // U+10FFFF; the others are plain continuation bytes.
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    bool wellFormed = second >= low && second <= high;
    for (std::size_t k = 2; wellFormed && k < length; ++k)
      wellFormed = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
    if (!wellFormed) break;
    i += length;
  }
  return i - start;
}

}  // namespace

std::string replacingInvalidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t run = wellFormedRun(bytes, i);
    out.append(bytes.substr(i, run));
    i += run;
    if (i < bytes.size()) {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

void mendUtf8(std::string& bytes) {
  if (wellFormedRun(bytes, 0) != bytes.size()) bytes = replacingInvalidUtf8(bytes);
}

}  // namespace corvane::foundation
