#include "platform/foundation/Graphemes.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace corvane::foundation {
namespace {

// The byte offsets of every character boundary of the text, 0 and its length included.
// ICU walks the UTF-8 bytes in place, so its indexes are byte offsets.
std::vector<std::size_t> boundaries(std::string_view utf8) {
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
    for (std::size_t i = 1; i <= utf8.size(); ++i) offsets.push_back(i);
    return offsets;
  }
  characters->setText(text.get(), status);
  for (int32_t at = characters->next(); at != icu::BreakIterator::DONE; at = characters->next()) {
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

}  // namespace corvane::foundation
