/*
 * Normalizes names and queries for matching and grades a match. folded lowers case, simplified
 * rewrites Traditional Chinese characters through an ICU transliterator, wordsOf splits a query
 * into words, and classify ranks where a needle occurs in a name. All work on UTF-8 bytes.
 * classify compares bytes as they are, so case is ignored only when both its arguments were folded
 * the same way.
 */
#include "platform/location/TextMatching.h"

#include <unicode/locid.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <memory>

namespace corvane::location::textmatch {

std::string folded(std::string_view text) {
  // Pure ASCII needs no ICU, because mapping A–Z alone gives the same lower case.
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  std::string out;
  // The root locale is passed explicitly, so the result does not depend on the device's language.
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

std::string simplified(const std::string& text) {
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return text;
  }
  // A transliterator is not safe to share between threads; each thread makes its own, once.
  thread_local const std::unique_ptr<icu::Transliterator> transliterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> made(
        icu::Transliterator::createInstance("Hant-Hans", UTRANS_FORWARD, status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
  }();
  if (!transliterator) return text;
  auto unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  transliterator->transliterate(unicode);
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

std::vector<std::string> wordsOf(const std::string& text) {
  static constexpr std::array<std::string_view, 7> kSeparators = {" ",
                                                                  "\t",
                                                                  "\n",
                                                                  ",",
                                                                  "\xEF\xBC\x8C",   // ，
                                                                  "\xE3\x80\x81",   // 、
                                                                  "\xE3\x80\x80"};  // 　
  std::vector<std::string> words;
  std::string word;
  // Walks the bytes. At each position a whole separator sequence ends the word; otherwise one byte
  // is copied, so multi-byte characters pass through intact. Runs of separators give no empty
  // words: " tokyo,, japan" gives {tokyo, japan}.
  for (std::size_t i = 0; i < text.size();) {
    const auto separator =
        std::find_if(kSeparators.begin(), kSeparators.end(),
                     [&](std::string_view s) { return text.compare(i, s.size(), s) == 0; });
    if (separator == kSeparators.end()) {
      word += text[i++];
      continue;
    }
    if (!word.empty()) words.push_back(std::move(word));
    word.clear();
    i += separator->size();
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

bool isWordBreak(char c) {
  return c == ' ' || c == '-' || c == '\'' || c == '(' || c == '/' || c == '\n';
}

MatchClass classify(std::string_view name, std::string_view needle) {
  if (name == needle) return MatchClass::exact;
  // An empty needle is a prefix of every non-empty name.
  if (name.substr(0, needle.size()) == needle) return MatchClass::prefix;
  // The search starts at 1 so that name[at - 1] exists; a match at 0 was already a prefix. For
  // example, "york" in "new york" sits after a space, so it is wordStart; in "newyork" it is
  // inside.
  for (auto at = name.find(needle, 1); at != std::string_view::npos;
       at = name.find(needle, at + 1)) {
    if (isWordBreak(name[at - 1])) return MatchClass::wordStart;
  }
  return MatchClass::inside;
}

}  // namespace corvane::location::textmatch
