#pragma once

#include <cstddef>
#include <limits>
#include <string_view>

#include "platform/base/Result.h"

namespace corvane::foundation {

// How much a JSON document that another process, a peer or the disk hands us may ask for:
// its size, the size of any one text (a string value or a member name), how deeply arrays and
// objects nest (the outermost is depth 1) and how many elements or members any one of them
// holds. Whatever a reader accepts within these bounds can be copied, compared, drawn and
// written without running out of stack or memory.
//
// check() scans the text once, before it is parsed, so a hostile document costs one linear
// pass and never reaches the parser. A value type; pure.
struct JsonLimits {
  std::size_t maxBytes = 64 * 1024;
  std::size_t maxTextBytes = 4 * 1024;
  int maxDepth = 16;
  std::size_t maxListItems = 64;

  // Bounds on nesting alone, for documents as large as their owner makes them.
  static constexpr JsonLimits depthOnly(int maxDepth) {
    constexpr std::size_t kAny = std::numeric_limits<std::size_t>::max();
    return {.maxBytes = kAny, .maxTextBytes = kAny, .maxDepth = maxDepth, .maxListItems = kAny};
  }

  // Fails with ErrorKind::Parse naming the first bound the text goes past ("nested deeper
  // than 16 levels"). Text that is not JSON passes when it stays in bounds; the parser
  // refuses it later.
  Status check(std::string_view text) const;
};

// Where the JSON string whose opening quote stands just before `from` ends in `text`: the index
// of its closing quote (escaped quotes are skipped), or text.size() when it is left open. For
// scans that follow a document's brackets and commas without parsing it.
std::size_t closingQuote(std::string_view text, std::size_t from);

}  // namespace corvane::foundation
