/*
 * Counts, trims and lowercases UTF-8 text by grapheme clusters. Pure ASCII text takes a byte-wise
 * path, and other text goes through an ICU character break iterator kept once per thread.
 * characterIterator() points that iterator at the caller's UText, and each caller closes it after
 * use.
 */
#include "platform/foundation/TextCharacters.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>

namespace corvane::foundation {
namespace {

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A character iterator over the UTF-8 bytes themselves, so its boundaries are byte offsets.
// Making one is costly; each thread keeps its own.
icu::BreakIterator* characterIterator(std::string_view text, UText* utext) {
  // Made once per thread; when creation fails it stays null, and every later call on that thread
  // answers nullptr.
  thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> made(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
  }();
  if (!iterator) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  utext_openUTF8(utext, text.data(), static_cast<int64_t>(text.size()), &status);
  if (U_FAILURE(status)) return nullptr;
  iterator->setText(utext, status);
  return U_SUCCESS(status) ? iterator.get() : nullptr;
}

}  // namespace

std::size_t characterCount(std::string_view text) {
  // "\r\n" is one character even in ASCII text.
  if (isAscii(text) && text.find("\r\n") == std::string_view::npos) return text.size();
  UText utext = UTEXT_INITIALIZER;
  icu::BreakIterator* iterator = characterIterator(text, &utext);
  std::size_t count = 0;
  if (iterator) {
    // Counts one for each boundary after the start: "e" plus a combining accent has one such
    // boundary, so its count is 1. Without an iterator the count stays 0.
    for (int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next()) {
      ++count;
    }
  }
  utext_close(&utext);
  return count;
}

std::string droppingLastCharacter(std::string_view text) {
  if (text.empty()) return {};
  if (isAscii(text)) {
    // A trailing "\r\n" goes as one character, matching characterCount: "ab\r\n" becomes "ab".
    const bool crlf = text.size() >= 2 && text.substr(text.size() - 2) == "\r\n";
    return std::string(text.substr(0, text.size() - (crlf ? 2 : 1)));
  }
  UText utext = UTEXT_INITIALIZER;
  icu::BreakIterator* iterator = characterIterator(text, &utext);
  // Drops one byte when no iterator is available; otherwise preceding(size) gives the start of the
  // last cluster.
  std::size_t keep = text.size() - 1;
  if (iterator) {
    const int32_t last = iterator->preceding(static_cast<int32_t>(text.size()));
    if (last != icu::BreakIterator::DONE) keep = static_cast<std::size_t>(last);
  }
  utext_close(&utext);
  return std::string(text.substr(0, keep));
}

std::string lowercased(std::string_view text) {
  // Only A–Z change here, so "ABC-1" becomes "abc-1"; other text goes through ICU's root-locale
  // rules.
  if (isAscii(text)) {
    std::string lower(text);
    for (char& c : lower) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
  }
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::string lower;
  unicode.toUTF8String(lower);
  return lower;
}

}  // namespace corvane::foundation
