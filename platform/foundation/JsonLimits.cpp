#include "platform/foundation/JsonLimits.h"

#include <string>
#include <vector>

namespace corvane::foundation {

namespace {

Error over(const std::string& what) {
  return makeError(ErrorKind::Parse, what);
}

}  // namespace

Status JsonLimits::check(std::string_view text) const {
  if (text.size() > maxBytes) {
    return over("larger than " + std::to_string(maxBytes) + " bytes");
  }
  // The separators seen in each open array or object (it holds one item more); the stack
  // never grows past maxDepth.
  std::vector<std::size_t> open;
  open.reserve(static_cast<std::size_t>(maxDepth > 0 ? maxDepth : 0));
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '"': {
        const std::size_t end = closingQuote(text, i + 1);
        // Raw bytes: an escape only makes the decoded text shorter.
        if (end - (i + 1) > maxTextBytes) {
          return over("a text longer than " + std::to_string(maxTextBytes) + " bytes");
        }
        i = end;
        break;
      }
      case '{':
      case '[':
        if (open.size() >= static_cast<std::size_t>(maxDepth)) {
          return over("nested deeper than " + std::to_string(maxDepth) + " levels");
        }
        open.push_back(0);
        break;
      case '}':
      case ']':
        // Unbalanced text is the parser's to refuse; it cannot make anything larger.
        if (!open.empty()) open.pop_back();
        break;
      case ',':
        if (!open.empty() && ++open.back() >= maxListItems) {
          return over("a list of more than " + std::to_string(maxListItems) + " items");
        }
        break;
      default:
        break;
    }
  }
  return ok();
}

std::size_t closingQuote(std::string_view text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i;
    }
  }
  return text.size();
}

}  // namespace corvane::foundation
